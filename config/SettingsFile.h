#pragma once

// Where the program's own settings file, "tolv.ini", lies.
//
// It lies beside the running executable. Only when that folder holds no
// tolv.ini and the user may not create files there (a system-wide install),
// it lies in the user's configuration folder instead, so that the program
// stays usable: $XDG_CONFIG_HOME/tolvane/tolv.ini, or ~/.config/tolvane/tolv.ini.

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

std::string settingsFileNameFor(std::string_view executablePath, const Host& host);

// Derived anew on every call from the running executable and the real file system.
std::string settingsFileName();

// Makes the folder of a settings file in the configuration folder before its
// first write; the folder beside the executable exists already.
void createFolderOf(const std::string& settingsFileName);

} // namespace settings
