#pragma once

// The main function of every test program: headless, unprivileged, with the
// program's application object.

#include "TApplication.h"


#include <QCoreApplication>
#include <QTest>

#include <cstdlib>

#include <grp.h>
#include <unistd.h>

namespace testsupport {

// Permission checks are what many tests are about, and root passes them all;
// so a test run as root carries on as the unprivileged user "nobody".
inline void dropRootPrivileges() {
    if (::geteuid() != 0)
        return;
    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
        std::abort();
}

// Tests never depend on a display; a developer can still set another platform.
inline void useOffscreenPlatformUnlessSet() { ::setenv("QT_QPA_PLATFORM", "offscreen", 0); }

} // namespace testsupport

#define TOLVANE_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        testsupport::dropRootPrivileges();                                                         \
        testsupport::useOffscreenPlatformUnlessSet();                                              \
        int appArgc = 1;                                                                           \
        TApplication application(appArgc, argv);                                                   \
        application.Initialize();                                                                  \
        application.setTitle("Tolvane");                                                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// For tests of code without windows: no application object beyond the core.
#define TOLVANE_CORE_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char** argv) {                                                              \
        testsupport::dropRootPrivileges();                                                         \
        QCoreApplication application(argc, argv);                                                  \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
