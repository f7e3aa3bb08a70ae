/*
 * Builds the table of plain Win32 calls that the layer goes through, and keeps the one shared copy
 * that callers read and tests may alter. Most entries only fix the arguments their callers have no
 * say in. The two user entries go from a process to its token and from the token to a SID string,
 * with an empty string for a failure at any step. The library loader uses the shared table too, so
 * a replaced load entry also governs it.
 */
#include "SystemCalls.h"

#include "SystemLibraries.h"

#include <memory>

#include <dbt.h>
#include <sddl.h>

namespace sys::windows {
namespace {

// Wine's ntdll names its version; Windows' does not.
bool runsOnWindows() {
    // Asked once and kept. Each process has ntdll loaded already, so its handle is had without
    // loading anything or releasing it later.
    static const bool windows =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
    return windows;
}

using GetConnection = DWORD(WINAPI*)(LPCWSTR, LPWSTR, LPDWORD);

// mpr.dll, which a start without a network drive never needs, is loaded
// when a network drive is first named.
DWORD networkConnectionOf(LPCWSTR drive, LPWSTR name, LPDWORD length) {
    // A failed lookup is kept as well: later calls answer ERROR_NOT_SUPPORTED without trying
    // again.
    static const auto function = systemFunction<GetConnection>(L"mpr.dll", "WNetGetConnectionW");
    return function ? function(drive, name, length) : ERROR_NOT_SUPPORTED;
}

// The user a token is of, as a SID string.
std::wstring userOf(HANDLE token) {
    // The SID has no fixed length and lies in the same buffer behind TOKEN_USER, so the first
    // call, meant to fail, only asks for the size.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    auto buffer = std::make_unique<std::byte[]>(size);
    if (!::GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
        return {};
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text))
        return {};
    // The system allocated the text, so it is copied before LocalFree releases it.
    std::wstring user = text;
    ::LocalFree(text);
    return user;
}

std::wstring userOfProcess(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    std::wstring user = userOf(token);
    ::CloseHandle(token);
    return user;
}

std::wstring desktopUserOf() {
    const HWND shell = ::GetShellWindow();
    DWORD processId = 0;
    if (!shell || !::GetWindowThreadProcessId(shell, &processId))
        return {};
    // The limited right is enough to open the process's token, and is granted for more processes
    // than the full query right.
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    std::wstring user = userOfProcess(process);
    ::CloseHandle(process);
    return user;
}

} // namespace

SystemCalls theSystemsCalls() {
    // The entries must keep the order of their declaration in the struct; one left out would be an
    // empty function that throws when called.
    return {
        .replacementKeepsTheFile = runsOnWindows,
        .replaceFile =
            [](LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup) {
                return ::ReplaceFileW(replaced, replacement, backup, 0, nullptr, nullptr);
            },
        .createFile =
            [](LPCWSTR name, DWORD access, DWORD share, DWORD disposition, DWORD attributes) {
                return ::CreateFileW(name, access, share, nullptr, disposition, attributes,
                                     nullptr);
            },
        .closeHandle = [](HANDLE handle) { return ::CloseHandle(handle); },
        .fileAttributes =
            [](LPCWSTR name, WIN32_FILE_ATTRIBUTE_DATA* data) {
                return ::GetFileAttributesExW(name, GetFileExInfoStandard, data);
            },
        .registerDeviceNotification =
            [](HWND window, HANDLE handle) {
                DEV_BROADCAST_HANDLE device{};
                device.dbch_size = sizeof device;
                device.dbch_devicetype = DBT_DEVTYP_HANDLE;
                device.dbch_handle = handle;
                return ::RegisterDeviceNotificationW(window, &device, DEVICE_NOTIFY_WINDOW_HANDLE);
            },
        .unregisterDeviceNotification =
            [](HDEVNOTIFY registration) { return ::UnregisterDeviceNotification(registration); },
        .deleteFile = [](LPCWSTR name) { return ::DeleteFileW(name); },
        .shortPathName = [](LPCWSTR longPath, LPWSTR shortPath,
                            DWORD size) { return ::GetShortPathNameW(longPath, shortPath, size); },
        .driveType = [](LPCWSTR root) { return ::GetDriveTypeW(root); },
        .networkConnection = networkConnectionOf,
        .volumeLabel =
            [](LPCWSTR root, LPWSTR label, DWORD size) {
                return ::GetVolumeInformationW(root, label, size, nullptr, nullptr, nullptr,
                                               nullptr, 0);
            },
        .processUser = [] { return userOfProcess(::GetCurrentProcess()); },
        .desktopUser = desktopUserOf,
        .loadLibrary = [](LPCWSTR name, DWORD flags) { return ::LoadLibraryExW(name, nullptr, flags); },
    };
}

SystemCalls& systemCalls() {
    static SystemCalls calls = theSystemsCalls();
    return calls;
}

HMODULE systemLibrary(const wchar_t* library) {
    const auto& load = systemCalls().loadLibrary;
    if (const HMODULE module = load(library, LOAD_LIBRARY_SEARCH_SYSTEM32))
        return module;
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = ::GetSystemDirectoryW(folder.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    // On success the length leaves out the NUL: "C:\Windows\System32" gives 19, and the other 241
    // characters are cut, or the path would end before the library's name.
    folder.resize(length);
    // With a full path, this flag makes the search for the library's own dependencies start in its
    // folder, not the program's.
    return load((folder + L"\\" + library).c_str(), LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace sys::windows
