// The settings file on the real machine: the running executable, its file
// system and the user's environment, asked through POSIX.

#include "SettingsFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

std::string executablePath() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return path;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? user->pw_dir : "/";
}

Host realHost() {
    Host host;
    host.exists = [](const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    };
    host.canCreateFilesIn = [](const std::string& folder) {
        return ::access(folder.c_str(), W_OK | X_OK) == 0;
    };
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        host.xdgConfigHome = config;
    host.home = homeFolder();
    return host;
}

} // namespace

std::string settingsFileName() {
    return settingsFileNameFor(executablePath(), realHost());
}

void createFolderOf(const std::string& settingsFileName) {
    // Each missing folder along the path, as `mkdir -p` would; a folder that
    // cannot be made shows up as the write error of the settings write itself.
    const std::size_t end = settingsFileName.rfind('/');
    for (std::size_t slash = settingsFileName.find('/', 1);
         slash != std::string::npos && slash <= end;
         slash = settingsFileName.find('/', slash + 1)) {
        const std::string folder = settingsFileName.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

} // namespace settings
