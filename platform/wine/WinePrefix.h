#pragma once

// Wine prefixes: how a Windows program running under Wine names the files of
// this machine. A prefix is a folder holding dosdevices/, in which each entry
// named like "c:" is a symbolic link to the folder that is that drive.

#include <optional>
#include <string>
#include <vector>

namespace wine {

struct Drive {
    char letter;        // lower case, as Wine names them
    std::string target; // the drive's folder, symbolic links resolved
};

// The prefix that holds `file`: the nearest folder above it, symbolic links
// resolved, that holds a dosdevices/ folder. None when the file is not under Wine.
std::optional<std::string> prefixOf(const std::string& file);

// The prefix the user's Wine programs run in: $WINEPREFIX, else ~/.wine, if
// it is a prefix.
std::optional<std::string> userPrefix();

// The lettered drives of a prefix, in letter order; links that lead nowhere
// are left out.
std::vector<Drive> drivesOf(const std::string& prefix);

// The Windows path of `file` in a prefix with these drives: the drive whose
// folder is the longest prefix of the file's resolved folder, then the rest
// with "\" as separator ("C:\Program Files\Icons\red.icl"). None when no drive
// reaches the file.
std::optional<std::string> windowsPathOf(const std::string& file, const std::vector<Drive>& drives);

} // namespace wine
