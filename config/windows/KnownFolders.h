#pragma once

// The folders Windows names for this user and this system (the application
// data folders, Program Files, ProgramData), as the shell reports them.

#include "windows/Utf8Names.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace knownfolders {

// A known folder's path, empty when the system has none for this user.
inline std::string pathOf(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = sys::windows::utf8NameOf(path);
    ::CoTaskMemFree(path);
    return folder;
}

} // namespace knownfolders
