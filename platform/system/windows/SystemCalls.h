#pragma once

// The calls of the system whose outcome only a real Windows decides: what a
// failed replacement leaves on the disk, an ACL that refuses a second opening
// or a delete by name, MAX_PATH limits, another account's token, drives that
// are slow, removable or remote. Wine answers each of them one way only, so
// the layer calls them through this table, and the tests replace an entry
// with the outcomes the system documents.

#include <functional>
#include <string>

#include <windows.h>

namespace sys::windows {

struct SystemCalls {
    // Whether ReplaceFileW keeps what Windows keeps about a file (its
    // security, streams, short name): false under Wine, whose replacement is
    // two renames through a temporary file.
    std::function<bool()> replacementKeepsTheFile;
    // ReplaceFileW(replaced, replacement, backup, 0, nullptr, nullptr).
    std::function<BOOL(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup)> replaceFile;
    // CreateFileW without security attributes or template: the draft, and
    // the handles the file browser holds (a folder's, with FILE_FLAG_BACKUP_SEMANTICS).
    std::function<HANDLE(LPCWSTR name, DWORD access, DWORD share, DWORD disposition,
                         DWORD attributes)>
        createFile;
    std::function<BOOL(HANDLE handle)> closeHandle;
    // GetFileAttributesExW(name, GetFileExInfoStandard, data): no handle is kept.
    std::function<BOOL(LPCWSTR name, WIN32_FILE_ATTRIBUTE_DATA* data)> fileAttributes;
    // RegisterDeviceNotificationW for a window, on a handle (DBT_DEVTYP_HANDLE):
    // the system's notices of the device's removal reach the window while
    // the registration lives.
    std::function<HDEVNOTIFY(HWND window, HANDLE handle)> registerDeviceNotification;
    std::function<BOOL(HDEVNOTIFY registration)> unregisterDeviceNotification;
    std::function<BOOL(LPCWSTR name)> deleteFile;
    std::function<DWORD(LPCWSTR longPath, LPWSTR shortPath, DWORD size)> shortPathName;
    std::function<UINT(LPCWSTR root)> driveType;
    // WNetGetConnectionW, from mpr.dll; ERROR_NOT_SUPPORTED where it cannot be had.
    std::function<DWORD(LPCWSTR drive, LPWSTR name, LPDWORD length)> networkConnection;
    // GetVolumeInformationW, asking the volume's label alone.
    std::function<BOOL(LPCWSTR root, LPWSTR label, DWORD size)> volumeLabel;
    // The SID, as text, of the user this process runs as; empty when unknown.
    std::function<std::wstring()> processUser;
    // The SID of the user whose desktop this is: the owner of the shell's
    // window; empty when there is no shell window or it cannot be asked.
    std::function<std::wstring()> desktopUser;
    // LoadLibraryExW(name, nullptr, flags).
    std::function<HMODULE(LPCWSTR name, DWORD flags)> loadLibrary;
};

// The table the layer calls through; the system's own functions unless a
// test put others in.
SystemCalls& systemCalls();

// The table as the system gives it, for a test that replaces one entry and
// passes the rest on.
SystemCalls theSystemsCalls();

} // namespace sys::windows
