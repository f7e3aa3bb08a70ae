#pragma once

// A user and mount namespace for one forked child, in which an unprivileged
// test may mount file systems of its own (full, read-only) or hide
// /proc/self/fd, and so meet faults a user's machine has without root.
// Each function returns an empty string, or "skip: <why>" where the kernel
// or the container allows no such namespace.

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// The kernel takes an id map in a single write.
inline bool writeWhole(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        ::close(fd);
    return written;
}

// The child keeps its own user and group ids inside.
inline std::string enterOwnNamespace() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // A process that dropped root is not dumpable, which makes its /proc
    // files root's and the id maps below unwritable.
    ::prctl(PR_SET_DUMPABLE, 1);
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return "skip: no user namespace may be made here (" + std::string(std::strerror(errno)) +
               ")";
    if (!writeWhole("/proc/self/setgroups", "deny") ||
        !writeWhole("/proc/self/uid_map", std::to_string(uid) + ' ' + std::to_string(uid) + " 1") ||
        !writeWhole("/proc/self/gid_map", std::to_string(gid) + ' ' + std::to_string(gid) + " 1"))
        return "skip: the user namespace's ids cannot be mapped (" +
               std::string(std::strerror(errno)) + ")";
    return "";
}

inline std::string mountTmpfs(const std::string& at, const std::string& options) {
    if (::mount("tolvane", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return "skip: no tmpfs may be mounted here (" + std::string(std::strerror(errno)) + ")";
    return "";
}

// Without /proc/self/fd a file made without a name cannot be given one, and
// the engine falls back to drafts that have a name from the start: as on a
// file system without O_TMPFILE.
inline std::string hideProcSelfFd() {
    return mountTmpfs("/proc/self/fd", "mode=000");
}

// The namespace gave the child every capability over its own files; without
// them it meets permissions and read-only mounts as a user does. They stay
// dropped across an exec, also for a child that is root in its namespace.
inline bool dropCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    return ::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) == 0 &&
           ::syscall(SYS_capset, &header, none) == 0;
}

} // namespace testsupport
