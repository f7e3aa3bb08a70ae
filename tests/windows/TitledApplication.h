#pragma once

// The application object of a test program, titled as the program's, for
// the message boxes the controls show: made once before the first test and
// released after the last.

#include "TApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class TitledApplication : public ::testing::Environment {
public:
    void SetUp() override {
        int argc = 0;
        application_ = std::make_unique<TApplication>(argc, nullptr);
        application_->Initialize();
        application_->setTitle("Tolvane");
    }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<TApplication> application_;
};

} // namespace testsupport
