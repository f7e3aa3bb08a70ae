#pragma once

// Wine prefixes: how a Windows program running under Wine names the files of
// this machine. A prefix is a folder holding dosdevices/, in which each entry
// named like "c:" is a symbolic link to the folder that is that drive.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wine {

struct Drive {
    char letter;        // lower case, as Wine names them
    std::string target; // the drive's folder, symbolic links resolved
};

// The prefix that holds `file`: the nearest folder above it, symbolic links
// resolved, that holds a dosdevices/ folder; when none holds the file as
// named, the one that holds the file it is a link to. None when the file is
// not under Wine.
std::optional<std::string> prefixOf(const std::string& file);

// The prefix the user's Wine programs run in: $WINEPREFIX, else ~/.wine, if
// it is a prefix.
std::optional<std::string> userPrefix();

// The lettered drives of a prefix, in letter order; links that lead nowhere
// are left out.
std::vector<Drive> drivesOf(const std::string& prefix);

// How a Windows program in a prefix with these drives names `file`: the drive
// whose folder is the longest prefix of the file's path, and the names below
// it. The file's resolved path is tried first, then its path as given (the
// folders as the user browsed them, links not resolved), so that a folder
// linked into a drive is reached through the link. None when no drive
// reaches the file either way.
struct WindowsPath {
    char drive;                     // upper case
    std::vector<std::string> names; // the folders below the drive, then the file

    // "C:\Program Files\Icons\red.icl".
    std::string text() const;
};
std::optional<WindowsPath> windowsPathOf(const std::string& file, const std::vector<Drive>& drives);

// Whether `name` can name a file or folder on Windows: none of \ / : * ? " < > |
// and no control character. A Linux name may hold any of them but "/".
bool isWindowsName(std::string_view name);

// The ANSI code page in which the Windows programs of a prefix read their
// INI files: the value ACP of System\CurrentControlSet\Control\Nls\CodePage
// in the prefix's system.reg, which Wine sets from the locale. None when the
// prefix's registry does not say.
std::optional<unsigned> ansiCodePageOf(const std::string& prefix);

} // namespace wine
