#pragma once

// What the tests of both systems need done differently on each: posix/ and
// windows/ hold the two sides.

#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// A symbolic link named `name` holding `target` as written (a relative target
// is resolved from the link's folder), removed again with this object: the
// link itself, never its target.
class SymbolicLink {
public:
    SymbolicLink(const std::string& target, std::filesystem::path name);
    SymbolicLink(const SymbolicLink&) = delete;
    SymbolicLink& operator=(const SymbolicLink&) = delete;
    ~SymbolicLink();

    // Empty when the link was made, and otherwise why the system would not
    // make one, for the test to skip.
    const std::string& failure() const { return failure_; }

private:
    std::filesystem::path name_;
    std::string failure_;
};

// A test run as root on Linux carries on as the unprivileged user "nobody",
// so that permission checks mean what they mean for a user: root passes them
// all. Nothing to do on Windows, where the engine checks the read-only
// attribute itself.
void dropRootPrivileges();

// The calling thread's priority as its system ranks it, higher first: minus
// its nice value on Linux, GetThreadPriority() on Windows; and the lowest
// there is, below which no thread can go.
int threadPriority();
int lowestThreadPriority();

// Runs `write`, and `meanwhile` once while it runs: after the engine has
// read the file and before it puts its new content in place, where another
// program that takes no turn may change the file. On Linux the write runs
// in a child process, held at the call that flushes its draft; on Windows
// the layer's call that makes the draft runs `meanwhile` first. Empty when
// the write ended well; else what went wrong.
std::string writeWhileAnotherProgramActs(const std::function<void()>& write,
                                         const std::function<void()>& meanwhile);

} // namespace testsupport
