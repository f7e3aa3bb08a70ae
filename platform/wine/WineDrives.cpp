/*
 * Builds the browser's drive entries from mounted file systems or from a Wine prefix's lettered
 * links; either way an entry's root and remembered value are the folder's path, never the letter.
 */
#include "WineDrives.h"

#include "Folders.h"
#include "Paths.h"
#include "WinePrefix.h"

#include <optional>

namespace wine {

std::vector<browser::Drive> mountedDrives() {
    std::vector<browser::Drive> drives;
    for (const std::string& root : sys::driveRoots())
        drives.push_back({.label = root, .root = root, .remembered = root});
    return drives;
}

std::string wineDriveLabel(char letter, const std::string& folder, std::string home) {
    // Trailing slashes would shift the cut below: with "/home/a/" trimmed to seven characters,
    // drive c at "/home/a/x" gives "c: ~/x".
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    // A home of "/" is not abbreviated, since cutting one character from "/mnt" would give "~mnt".
    const bool inHome = home.size() > 1 && paths::holdsPath(home, folder);
    std::string label{letter, ':', ' '};
    if (inHome)
        label.append("~").append(folder, home.size());
    else
        label.append(folder);
    return label;
}

std::vector<browser::Drive> wineDrives(const std::string& file) {
    std::optional<std::string> prefix = file.empty() ? std::nullopt : prefixOf(file);
    if (!prefix)
        prefix = userPrefix();
    if (!prefix)
        return {};
    const std::string home = sys::homeFolder();
    std::vector<browser::Drive> drives;
    for (const Drive& drive : drivesOf(*prefix))
        drives.push_back({.label = wineDriveLabel(drive.letter, drive.target, home),
                          .root = drive.target,
                          .remembered = drive.target});
    return drives;
}

} // namespace wine
