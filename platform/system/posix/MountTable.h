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

} // namespace sys::posix
