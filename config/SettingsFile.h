#pragma once

// Where the program's own settings file, "tolv.ini", lies.
//
// A portable copy of the program (a build tree, an unpacked folder) keeps it
// beside the executable. Only when that folder holds no tolv.ini and the user
// may not create files there, it lies in the user's configuration folder
// instead, so that the program stays usable.
//
// An installed copy keeps every user's settings in that user's own
// configuration folder, root's included, even where it could write beside
// itself: a tolv.ini written there by one user would be everyone's, and
// nobody else could change it. A copy is installed when its installation
// prefix holds its desktop entry, share/applications/tolvane.desktop, as
// `cmake --install` and the package put it; a build tree or an unpacked
// folder holds none.
//
// The user's configuration folder is $XDG_CONFIG_HOME/tolvane, by default
// ~/.config/tolvane.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// What the rule needs to know of the machine, so that it can be tried on
// made-up executables and file systems.
struct Host {
    std::function<bool(const std::string& path)> exists;
    std::function<bool(const std::string& folder)> canCreateFilesIn;
    std::optional<std::string> xdgConfigHome;
    std::string home;
};

// The settings file of an executable at the absolute path `executablePath`.
std::string settingsFileNameFor(std::string_view executablePath, const Host& host);

// Derived anew on every call from the running executable and the real file system.
std::string settingsFileName();

// Makes the folder of a settings file in the configuration folder before its
// first write; the folder beside the executable exists already.
void createFolderOf(const std::string& settingsFileName);

} // namespace settings
