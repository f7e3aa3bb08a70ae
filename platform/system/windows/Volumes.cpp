/*
 * Compares the folder's drive letter with that of the Windows folder, then checks each folder
 * along the path for reparse points.
 */
#include "Volumes.h"

#include "WideNames.h"

#include <cwctype>
#include <string_view>

#include <windows.h>

namespace sys::windows {

bool onSystemVolume(const std::string& folder) {
    wchar_t windowsFolder[MAX_PATH];
    const UINT length = ::GetSystemWindowsDirectoryW(windowsFolder, MAX_PATH);
    const auto path = wideNameOf(folder);
    // A length of MAX_PATH or more is the size needed, with no path written.
    if (length < 3 || length >= MAX_PATH || !path || path->size() < 3 || (*path)[1] != L':' ||
        (*path)[2] != L'\\' || std::towupper((*path)[0]) != std::towupper(windowsFolder[0]))
        return false;
    // From the root down, each folder on the way.
    for (std::size_t end = path->find(L'\\', 3);; end = path->find(L'\\', end + 1)) {
        // "C:\a\b" gives "C:\a", then, with end at npos, the whole path.
        const std::wstring step = path->substr(0, end);
        const DWORD attributes = ::GetFileAttributesW(step.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return false;
        if (end == std::wstring::npos)
            return true;
    }
}

} // namespace sys::windows
