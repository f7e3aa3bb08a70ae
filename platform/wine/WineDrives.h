#pragma once

// The drives a file browser on Linux offers: the mounted file systems and
// the lettered drives of the Wine prefix whose file manager is served.

#include "Browser.h"

#include <string>
#include <vector>

namespace wine {

// The mounts of sys::driveRoots(), each shown by its mount point.
std::vector<browser::Drive> mountedDrives();

// The lettered drives of the Wine prefix that holds `file` (the settings file
// of the Windows program being served); when `file` lies in no prefix, those
// of the user's own prefix ($WINEPREFIX, else ~/.wine); none without either.
std::vector<browser::Drive> wineDrives(const std::string& file);

// How a lettered drive is shown: the letter and its folder, the home folder
// written "~" ("c: ~/.wine/drive_c").
std::string wineDriveLabel(char letter, const std::string& folder, std::string home);

} // namespace wine
