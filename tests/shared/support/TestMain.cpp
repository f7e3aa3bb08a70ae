// The main function of every test program that runs on both systems.

#include "TestSystem.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::dropRootPrivileges();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
