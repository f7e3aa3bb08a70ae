/*
 * Makes and removes links, gives up root and reads thread priority by direct system calls.
 */
#include "TestSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

SymbolicLink::SymbolicLink(const std::string& target, std::filesystem::path name)
    : name_(std::move(name)) {
    if (::symlink(target.c_str(), name_.c_str()) != 0)
        failure_ = std::string("symlink: ") + std::strerror(errno);
}

SymbolicLink::~SymbolicLink() {
    if (failure_.empty())
        ::unlink(name_.c_str());
}

void dropRootPrivileges() {
    if (::geteuid() != 0)
        return;
    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    // Groups go first: once setuid succeeds, the process may no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
        std::abort();
}

int threadPriority() {
    // Linux keeps a nice value per thread, so the thread's ID is passed; nice 5 gives -5.
    return -::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

int lowestThreadPriority() {
    return -19;
}

} // namespace testsupport
