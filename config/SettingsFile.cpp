// The rule for where the settings file lies, on plain strings: the real
// machine is asked through a `Host` (SettingsHost.cpp).

#include "SettingsFile.h"

namespace settings {
namespace {

constexpr std::string_view fileName = "tolv.ini";
constexpr std::string_view desktopEntry = "share/applications/tolvane.desktop";

// The folder keeps its closing "/", so an executable in "/" lies in "/".
std::string folderOf(std::string_view path) {
    return std::string(path.substr(0, path.rfind('/') + 1));
}

// "/usr/local/bin/" gives "/usr/local/"; the root folder is its own parent.
std::string parentOf(const std::string& folder) {
    if (folder.size() <= 1)
        return folder;
    return folder.substr(0, folder.rfind('/', folder.size() - 2) + 1);
}

bool isInstalledCopy(const std::string& executableFolder, const Host& host) {
    return host.exists(parentOf(executableFolder) + std::string(desktopEntry));
}

std::string inConfigFolder(const Host& host) {
    const std::string configHome = host.xdgConfigHome.value_or(host.home + "/.config");
    return configHome + "/tolvane/" + std::string(fileName);
}

} // namespace

std::string settingsFileNameFor(std::string_view executablePath, const Host& host) {
    const std::string folder = folderOf(executablePath);
    if (isInstalledCopy(folder, host))
        return inConfigFolder(host);
    const std::string besideExecutable = folder + std::string(fileName);
    if (host.exists(besideExecutable) || host.canCreateFilesIn(folder))
        return besideExecutable;
    return inConfigFolder(host);
}

} // namespace settings
