#pragma once

// What the window tests read of the system's open-file dialogs, the current
// one (IFileOpenDialog) and the classic one alike: windows below the dialog
// by class, and the folder it shows.

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <iterator>
#include <string>
#include <string_view>

namespace dialogprobe {

// The first window below `parent`, at any depth, whose class is `className`
// and for which `wanted` holds.
template <typename Wanted>
inline HWND findDescendant(HWND parent, const wchar_t* className, Wanted wanted) {
    for (HWND child = FindWindowExW(parent, nullptr, nullptr, nullptr); child;
         child = FindWindowExW(parent, child, nullptr, nullptr)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, static_cast<int>(std::size(name)));
        if (std::wstring_view(name) == className && wanted(child))
            return child;
        if (const HWND found = findDescendant(child, className, wanted))
            return found;
    }
    return nullptr;
}

inline HWND findDescendant(HWND parent, const wchar_t* className) {
    return findDescendant(parent, className, [](HWND) { return true; });
}

// The shell's browser behind the current dialog's view (WM_GETISHELLBROWSER),
// asked for the folder it shows.
inline std::wstring browsedFolder(HWND dialog) {
    constexpr UINT getShellBrowser = WM_USER + 7;
    auto* browser = reinterpret_cast<IShellBrowser*>(SendMessageW(dialog, getShellBrowser, 0, 0));
    if (!browser)
        if (const HWND pane = findDescendant(dialog, L"ExplorerBrowserControl"))
            browser = reinterpret_cast<IShellBrowser*>(SendMessageW(pane, getShellBrowser, 0, 0));
    std::wstring folder;
    IShellView* view = nullptr;
    if (!browser || FAILED(browser->QueryActiveShellView(&view)))
        return folder;
    IFolderView* folderView = nullptr;
    IPersistFolder2* shown = nullptr;
    PIDLIST_ABSOLUTE list = nullptr;
    if (SUCCEEDED(view->QueryInterface(IID_PPV_ARGS(&folderView))) &&
        SUCCEEDED(folderView->GetFolder(IID_PPV_ARGS(&shown))) &&
        SUCCEEDED(shown->GetCurFolder(&list))) {
        wchar_t path[MAX_PATH * 4] = {};
        if (SHGetPathFromIDListEx(list, path, static_cast<DWORD>(std::size(path)), GPFIDL_DEFAULT))
            folder = path;
    }
    CoTaskMemFree(list);
    if (shown)
        shown->Release();
    if (folderView)
        folderView->Release();
    view->Release();
    return folder;
}

// The folder the dialog shows, whichever of the two it is.
inline std::wstring shownFolder(HWND dialog) {
    wchar_t folder[MAX_PATH * 4] = {};
    if (SendMessageW(dialog, CDM_GETFOLDERPATH, static_cast<WPARAM>(std::size(folder)),
                     reinterpret_cast<LPARAM>(folder)) > 0)
        return folder;
    return browsedFolder(dialog);
}

} // namespace dialogprobe
