#pragma once

// Linux's mount table, read for the drives the file browser offers.

#include <string>
#include <string_view>
#include <vector>

namespace sys::posix {

// The roots of the mounted file systems that hold files, from the text of a
// mountinfo file: "/" first, then mounts of block-device, network or FUSE file
// systems, each once; pseudo file systems and the system's tmpfs mounts under
// /dev, /run and /sys left out.
std::vector<std::string> mountPointsFromMountInfo(std::string_view mountInfo);

// The kernel's notice of a change of the mount table: an open mountinfo file
// polls with POLLPRI (an exceptional condition) after each mount or unmount
// in the process's namespace since it was last polled.
class MountNotice {
public:
    // On the process's own mount table; descriptor() -1 where it cannot be opened.
    MountNotice();
    // On a descriptor the notice owns from now on, that polls alike.
    explicit MountNotice(int descriptor)
        : descriptor_(descriptor) {}
    MountNotice(const MountNotice&) = delete;
    MountNotice& operator=(const MountNotice&) = delete;
    ~MountNotice();

    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

} // namespace sys::posix
