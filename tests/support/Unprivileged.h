#pragma once

// Tests run unprivileged, so that permission checks mean what they mean for a
// user: root passes them all.

#include <QCoreApplication>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <grp.h>
#include <unistd.h>

namespace testsupport {

// The folder a test works in once it has given up root, removed at exit.
inline std::string& unprivilegedFolder() {
    static std::string folder;
    return folder;
}

inline void removeUnprivilegedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(unprivilegedFolder(), ignored);
}

[[noreturn]] inline void cannotDropRootPrivileges(const char* step) {
    std::fprintf(stderr, "The test cannot carry on as \"nobody\": %s failed: %s\n", step,
                 std::strerror(errno));
    std::abort();
}

// A test run as root carries on as the unprivileged user "nobody", in a
// folder of its own: the folder it was started in may be closed to that user,
// as a checkout in root's home or under a folder made by `mktemp -d` is.
inline void dropRootPrivileges() {
    if (::geteuid() != 0)
        return;
    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    std::string folder = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        cannotDropRootPrivileges("making a folder of its own");
    unprivilegedFolder() = folder;
    std::atexit(removeUnprivilegedFolder);
    if (::chown(folder.c_str(), nobody, nogroup) != 0 || ::chdir(folder.c_str()) != 0)
        cannotDropRootPrivileges("moving into a folder of its own");
    if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
        cannotDropRootPrivileges("changing the user");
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

// For tests of code without windows that check no permissions and start
// programs from the build folder, which "nobody" may be unable to reach:
// they run as the user who started them.
#define TOLVANE_CORE_TEST_MAIN_AS_STARTED(TestClass)                                               \
    int main(int argc, char** argv) {                                                              \
        QCoreApplication application(argc, argv);                                                  \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
