#pragma once

// Tests run unprivileged, so that permission checks mean what they mean for a
// user: root passes them all.

#include <QCoreApplication>
#include <QTest>

#include <cstdlib>

#include <grp.h>
#include <unistd.h>

namespace testsupport {

// A test run as root carries on as the unprivileged user "nobody".
inline void dropRootPrivileges() {
    if (::geteuid() != 0)
        return;
    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
        std::abort();
}

} // namespace testsupport

// For tests of code without windows.
#define TOLVANE_CORE_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char** argv) {                                                              \
        testsupport::dropRootPrivileges();                                                         \
        QCoreApplication application(argc, argv);                                                  \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
