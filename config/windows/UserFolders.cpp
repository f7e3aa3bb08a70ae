#include "UserFolders.h"

#include "Folders.h"
#include "windows/Utf8Names.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace settings {
namespace {

// A known folder's path, empty when the system has none for this user.
std::string knownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = sys::windows::utf8NameOf(path);
    ::CoTaskMemFree(path);
    return folder;
}

} // namespace

void addUserFolders(Host& host) {
    host.appData = knownFolder(FOLDERID_RoamingAppData);
    if (host.appData.empty())
        host.appData = sys::environmentVariable("APPDATA").value_or("");
    // A 32-bit program is told of "Program Files (x86)" as its Program Files;
    // the 64-bit one it learns from the environment alone.
    for (std::string folder :
         {knownFolder(FOLDERID_ProgramFiles), knownFolder(FOLDERID_ProgramFilesX86),
          sys::environmentVariable("ProgramW6432").value_or("")})
        if (!folder.empty())
            host.programFilesFolders.push_back(std::move(folder));
}

} // namespace settings
