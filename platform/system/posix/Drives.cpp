// The questions the drive box asks of mounts, each on a thread of its own
// (DriveQuestions.h): a hung network mount blocks whoever looks at it.

#include "DriveQuestions.h"

#include <cerrno>

#include <sys/stat.h>

namespace sys {
namespace {

// A mount is shown by its mount point: there is no name to ask.
std::string mountName(const std::string& /*root*/) {
    return {};
}

// Containers bind-mount single files (/etc/hosts, /etc/resolv.conf) from a
// disk: such a mount is no drive to browse.
int reachMount(const std::string& root) {
    struct stat status {};
    if (::stat(root.c_str(), &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

} // namespace

DriveQuestions systemDriveQuestions() {
    return {mountName, reachMount};
}

int driveTimedOut() {
    return ETIMEDOUT;
}

} // namespace sys
