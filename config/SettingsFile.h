#pragma once

// Where the program's own settings file, "tolv.ini", lies.
//
// A portable copy of the program (a build tree, an unpacked folder) keeps it
// beside the executable: the executable's path cut after its last separator
// (on Windows "\" or ":"), which stays, so that C:\Tools\x.exe has
// C:\Tools\tolv.ini and /opt/t/tolvane has /opt/t/tolv.ini. Only when that
// folder holds no tolv.ini and the user may not create files there, it lies
// in the user's own settings folder instead, so that the program stays
// usable.
//
// An installed copy keeps every user's settings in that user's own settings
// folder, root's and administrators' included, even where it could write
// beside itself: a tolv.ini written there by one user would be everyone's,
// and nobody else could change it.
// - On Linux a copy is installed when its installation prefix holds its
//   desktop entry, share/applications/tolvane.desktop, as `cmake --install`
//   and the package put it; a build tree or an unpacked folder holds none.
//   The user's settings folder is $XDG_CONFIG_HOME/tolvane, by default
//   ~/.config/tolvane.
// - On Windows a copy is installed when it lies in a Program Files folder,
//   where installers put programs and where only administrators may write.
//   The user's settings folder is %APPDATA%\Tolvane.

#include "Paths.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// What the rule needs to know of the machine, so that it can be tried on
// made-up executables and file systems, of either system.
struct Host {
    paths::Style style = paths::native;
    std::function<bool(const std::string& path)> exists;
    std::function<bool(const std::string& folder)> canCreateFilesIn;
    // Linux: $XDG_CONFIG_HOME when set to an absolute path, and the home folder.
    std::optional<std::string> xdgConfigHome;
    std::string home;
    // Windows: the user's roaming application data folder (%APPDATA%), and
    // the Program Files folders of the machine.
    std::string appData;
    std::vector<std::string> programFilesFolders;
};

// The settings file of an executable at the absolute path `executablePath`.
std::string settingsFileNameFor(std::string_view executablePath, const Host& host);

// Derived anew on every call from the running executable and the real file system.
std::string settingsFileName();

// Makes the missing folders of a settings file in the user's settings folder
// before its first write; the folder beside the executable exists already. A
// folder that cannot be made shows up as the write error of the settings
// write itself.
void createFolderOf(const std::string& settingsFileName);

} // namespace settings
