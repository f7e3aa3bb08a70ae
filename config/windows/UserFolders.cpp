#include "UserFolders.h"

#include "Folders.h"
#include "KnownFolders.h"

namespace settings {

void addUserFolders(Host& host) {
    host.appData = knownfolders::pathOf(FOLDERID_RoamingAppData);
    if (host.appData.empty())
        host.appData = sys::environmentVariable("APPDATA").value_or("");
    // A 32-bit program is told of "Program Files (x86)" as its Program Files;
    // the 64-bit one it learns from the environment alone.
    for (std::string folder : {knownfolders::pathOf(FOLDERID_ProgramFiles),
                               knownfolders::pathOf(FOLDERID_ProgramFilesX86),
                               sys::environmentVariable("ProgramW6432").value_or("")})
        if (!folder.empty())
            host.programFilesFolders.push_back(std::move(folder));
}

} // namespace settings
