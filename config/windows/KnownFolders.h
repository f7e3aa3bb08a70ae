#pragma once

// The folders Windows names for this user and this system (the application
// data folders, Program Files, ProgramData), as the shell reports them.

#include "windows/SystemLibraries.h"
#include "windows/Utf8Names.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace knownfolders {

// A known folder's path, empty when the system has none for this user.
inline std::string pathOf(const KNOWNFOLDERID& id) {
    using GetKnownFolderPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    static const auto getPath =
        sys::windows::systemFunction<GetKnownFolderPath>(L"shell32.dll", "SHGetKnownFolderPath");
    PWSTR path = nullptr;
    std::string folder;
    if (getPath && SUCCEEDED(getPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = sys::windows::utf8NameOf(path);
    ::CoTaskMemFree(path);
    return folder;
}

} // namespace knownfolders
