// The rule for where the settings file lies, on plain strings: the real
// machine is asked through a `Host` (SettingsHost.cpp).

#include "SettingsFile.h"

#include <algorithm>

namespace settings {
namespace {

constexpr std::string_view fileName = "tolv.ini";
constexpr std::string_view desktopEntry = "share/applications/tolvane.desktop";

bool isInstalledCopy(std::string_view executablePath, const Host& host) {
    if (host.style == paths::Style::windows)
        return std::ranges::any_of(host.programFilesFolders, [&](const std::string& folder) {
            return paths::holdsPath(folder, executablePath, host.style);
        });
    // "/usr/local/bin/tolvane" is installed in the prefix "/usr/local".
    const std::string prefix =
        paths::parentFolder(paths::parentFolder(executablePath, host.style), host.style);
    return host.exists(paths::childPath(prefix, desktopEntry, host.style));
}

std::string inUserFolder(const Host& host) {
    const auto in = [&host](std::string_view folder, std::string_view name) {
        return paths::childPath(folder, name, host.style);
    };
    if (host.style == paths::Style::windows)
        return in(in(host.appData, "Tolvane"), fileName);
    const std::string configHome = host.xdgConfigHome.value_or(in(host.home, ".config"));
    return in(in(configHome, "tolvane"), fileName);
}

} // namespace

std::string settingsFileNameFor(std::string_view executablePath, const Host& host) {
    if (isInstalledCopy(executablePath, host))
        return inUserFolder(host);
    // The folder keeps its closing separator: C:\x.exe lies in C:\, /x in /.
    const std::string folder = paths::folderOf(executablePath, host.style);
    const std::string besideExecutable = folder + std::string(fileName);
    if (host.exists(besideExecutable) || host.canCreateFilesIn(folder))
        return besideExecutable;
    return inUserFolder(host);
}

} // namespace settings
