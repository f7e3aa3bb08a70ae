#pragma once

// The main function of every test program with windows: headless,
// unprivileged, with the program's own application object.

#include "TApplication.h"
#include "Unprivileged.h"

#include <QTest>

#include <cstdlib>

namespace testsupport {
// The user's Wine prefix while a test names none of its own: no prefix, so
// that a developer's ~/.wine gives no Windows paths to a WINCMD.INI outside it.
inline constexpr char noUserPrefix[] = "/nonexistent/wine-prefix";
} // namespace testsupport

// Tests never depend on a display; a developer can still choose another platform.
#define TOLVANE_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        testsupport::dropRootPrivileges();                                                         \
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);                                               \
        ::setenv("WINEPREFIX", testsupport::noUserPrefix, 1);                                      \
        int applicationArgc = 1;                                                                   \
        TApplication application(applicationArgc, argv);                                           \
        application.Initialize();                                                                  \
        application.setTitle("Tolvane");                                                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
