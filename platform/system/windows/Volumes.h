#pragma once

// What the file browser asks about the volume a folder lies on.

#include <string>

namespace sys::windows {

// Whether `folder` (UTF-8, absolute, "C:\...") lies on the volume Windows
// runs from: on the drive of the Windows folder, reached through no folder
// that is a reparse point, as a volume mounted in a folder of the drive (or
// a junction to another disk) is. That volume is never removed while the
// system runs. False whenever it cannot be told.
bool onSystemVolume(const std::string& folder);

} // namespace sys::windows
