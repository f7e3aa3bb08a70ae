// The settings file on the real machine: the running executable, its file
// system and the user's folders, asked through the system layer.

#include "SettingsFile.h"
#include "UserFolders.h"

#include "Folders.h"

#include <vector>

namespace settings {
namespace {

Host realHost() {
    Host host;
    host.exists = sys::exists;
    host.canCreateFilesIn = sys::canCreateFilesIn;
    addUserFolders(host);
    return host;
}

} // namespace

std::string settingsFileName() {
    return settingsFileNameFor(sys::executablePath(), realHost());
}

void createFolderOf(const std::string& settingsFileName) {
    // Each missing folder along the path, from the top, as `mkdir -p` would.
    std::vector<std::string> missing;
    for (std::string folder = paths::parentFolder(settingsFileName); !sys::isFolder(folder);
         folder = paths::parentFolder(folder)) {
        missing.push_back(folder);
        if (folder == paths::parentFolder(folder))
            break;
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder)
        if (sys::createFolder(*folder) != 0)
            return;
}

} // namespace settings
