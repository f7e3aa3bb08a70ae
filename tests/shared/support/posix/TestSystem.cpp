/*
 * Makes test symbolic links, gives up root, ranks thread priorities and lets a second actor change
 * a file in the middle of a write. For the last, the writer runs in a forked child that its parent
 * traces from one system call to the next. At the first entry to fsync the parent runs `meanwhile`
 * while the child stands still, then lets it go on to its end. A pipe brings back the text of a
 * failed write; what `write` changes in memory stays in the child.
 */
#include "TestSystem.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

SymbolicLink::SymbolicLink(const std::string& target, std::filesystem::path name)
    : name_(std::move(name)) {
    if (::symlink(target.c_str(), name_.c_str()) != 0)
        failure_ = std::string("symlink: ") + std::strerror(errno);
}

SymbolicLink::~SymbolicLink() {
    // A name that was already taken makes symlink fail, so what stood there before is not
    // unlinked.
    if (failure_.empty())
        ::unlink(name_.c_str());
}

void dropRootPrivileges() {
    if (::geteuid() != 0)
        return;
    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    // The user goes last: once setuid has given up root, the groups could no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
        std::abort();
}

int threadPriority() {
    return -::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

int lowestThreadPriority() {
    return -19;
}

namespace {

// Whether the stopped `child` is entering fsync.
bool entersFsync(pid_t child) {
    __ptrace_syscall_info call{};
    return ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof call, &call) > 0 &&
           call.op == PTRACE_SYSCALL_INFO_ENTRY && call.entry.nr == SYS_fsync;
}

// The child's side: traced from its start, it reports a failed write's text.
[[noreturn]] void writeTraced(const std::function<void()>& write, int report) {
    // The stop below gives the parent time to set its options before the first call of `write`.
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
        ::_exit(2);
    ::raise(SIGSTOP);
    std::string failure;
    try {
        write();
    } catch (const std::exception& error) {
        failure = std::string("the write failed: ") + error.what();
    }
    // _exit skips the exit handlers and stream buffers copied from the test program, which would
    // otherwise run or be flushed twice.
    if (!failure.empty() && ::write(report, failure.data(), failure.size()) < 0)
        ::_exit(3);
    ::_exit(failure.empty() ? 0 : 1);
}

} // namespace

std::string writeWhileAnotherProgramActs(const std::function<void()>& write,
                                         const std::function<void()>& meanwhile) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "cannot start the writer";
    if (child == 0) {
        ::close(report[0]);
        writeTraced(write, report[1]);
    }
    ::close(report[1]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        ::close(report[0]);
        return "the writer could not be traced";
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    // The draft is flushed before the writer looks at the file again: held
    // there, it has read the file and put nothing in its place yet.
    bool acted = false;
    // Zero swallows the child's own SIGSTOP; a later signal that is no system-call stop is handed
    // on to it.
    std::intptr_t passedOn = 0;
    while (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(passedOn)) == 0 &&
           ::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        passedOn = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80))
            passedOn = WSTOPSIG(status);
        else if (!acted && entersFsync(child)) {
            meanwhile();
            acted = true;
        }
    }
    std::string failure(512, '\0');
    const ssize_t got = ::read(report[0], failure.data(), failure.size());
    ::close(report[0]);
    failure.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    if (!WIFEXITED(status))
        return "the writer did not end of itself";
    if (!acted && failure.empty())
        return "the writer flushed no draft";
    return failure;
}

} // namespace testsupport
