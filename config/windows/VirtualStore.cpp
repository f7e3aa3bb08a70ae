#include "VirtualStore.h"

#include "Folders.h"
#include "IniEngine.h"
#include "KnownFolders.h"
#include "Paths.h"
#include "SettingsFile.h"
#include "System.h"
#include "windows/SystemCalls.h"
#include "windows/Utf8Names.h"
#include "windows/WholeAnswer.h"
#include "windows/WideNames.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace virtualstore {
namespace {

using paths::Style;

std::string windowsFolder() {
    // The system's own Windows folder, not a terminal server user's private one.
    std::array<wchar_t, MAX_PATH + 1> folder{};
    const UINT length =
        ::GetSystemWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0 || length >= folder.size())
        return {};
    return sys::windows::utf8NameOf(std::wstring_view(folder.data(), length));
}

// `path` as the system resolves it: "." and ".." taken away, "/" made "\\".
// Unchanged when the system cannot say.
std::string fullPathOf(const std::string& path) {
    const auto wide = sys::windows::wideNameOf(path);
    if (!wide)
        return path;
    const std::wstring full = sys::windows::wholeAnswer([&](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(wide->c_str(), size, buffer, nullptr);
    });
    return full.empty() ? path : sys::windows::utf8NameOf(full);
}

bool isFile(const std::string& path) {
    return sys::exists(path) && !sys::isFolder(path);
}


// The path the system finally reaches `path` by, through SUBST drives,
// junctions and 8.3 spellings, which Windows maps to the copy from; for a
// missing file, its folder's. Its full path when the system cannot say.
std::string finalPathOf(const std::string& path) {
    const auto wide = sys::windows::wideNameOf(fullPathOf(path));
    if (!wide)
        return path;
    const bool missing = !sys::exists(path);
    const std::wstring opened = missing ? wide->substr(0, wide->find_last_of(L'\\')) : *wide;
    // Asking no access opens a file whatever its sharing; a folder needs the flag.
    const HANDLE handle =
        ::CreateFileW(opened.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return fullPathOf(path);
    std::wstring final = sys::windows::wholeAnswer([handle](wchar_t* buffer, DWORD size) {
        return ::GetFinalPathNameByHandleW(handle, buffer, size, FILE_NAME_NORMALIZED);
    });
    ::CloseHandle(handle);
    if (final.empty())
        return fullPathOf(path);
    if (missing)
        final += wide->substr(wide->find_last_of(L'\\'));
    return sys::windows::utf8NameOf(sys::windows::withoutExtendedForm(final));
}

// What the system calls the account of `sid`: "DOMAIN\name", else the SID.
std::string accountNameOf(const std::wstring& sid) {
    PSID binary = nullptr;
    if (!::ConvertStringSidToSidW(sid.c_str(), &binary))
        return sys::windows::utf8NameOf(sid);
    std::array<wchar_t, 256> name{};
    std::array<wchar_t, 256> domain{};
    auto nameLength = static_cast<DWORD>(name.size());
    auto domainLength = static_cast<DWORD>(domain.size());
    SID_NAME_USE use{};
    const bool known = ::LookupAccountSidW(nullptr, binary, name.data(), &nameLength,
                                           domain.data(), &domainLength, &use) != FALSE;
    ::LocalFree(binary);
    if (!known)
        return sys::windows::utf8NameOf(sid);
    const std::wstring account =
        domainLength > 0 ? std::wstring(domain.data()) + L"\\" + name.data() : name.data();
    return sys::windows::utf8NameOf(account);
}

// Another user's local application data, in the profile the system keeps
// for them; empty when there is none. (A user's own is asked of the shell,
// which answers for this process's account only.)
std::string localAppDataOf(const std::wstring& sid) {
    const std::wstring key =
        L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + sid;
    std::array<wchar_t, MAX_PATH + 1> profile{};
    auto size = static_cast<DWORD>(profile.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"ProfileImagePath", RRF_RT_REG_SZ,
                       nullptr, profile.data(), &size) != ERROR_SUCCESS ||
        profile[0] == L'\0')
        return {};
    return sys::windows::utf8NameOf(std::wstring(profile.data()) + L"\\AppData\\Local");
}

// Whether a virtualized folder holds `file`.
bool isVirtualized(const std::string& file, const Folders& folders) {
    const std::string root = paths::rootOf(file, Style::windows);
    // Only a drive letter's folders are virtualized, never a share's.
    if (root.size() != 3 || root[1] != ':')
        return false;
    return std::ranges::any_of(folders.virtualized, [&file](const std::string& folder) {
        return !folder.empty() && paths::holdsPath(folder, file, Style::windows) &&
               !paths::holdsPath(file, folder, Style::windows);
    });
}

// The refusal of a write whose success the desktop's file manager would not see.
[[noreturn]] void refuseForOtherAccount(const std::string& wcIni, const OtherAccount& accounts) {
    throw ini::WriteError(wcIni, "Tolvane runs as " + accounts.process +
                                     ", and the file manager on this desktop runs as " +
                                     accounts.desktop + " and reads " + accounts.desktop +
                                     "'s own copy of the file, which Tolvane cannot reach.");
}

// Makes the user's copy of `file` at `copy`, as Windows would at the file
// manager's first write there: the file's bytes, in a new file of the
// user's own. A copy that appears meanwhile is kept, being what the file
// manager reads from then on.
void makeCopy(const std::string& file, const std::string& copy) {
    settings::createFolderOf(copy);
    const auto bytes = sys::readFile(file);
    if (!bytes)
        throw ini::WriteError(copy, sys::Failure::Other);
    auto target = sys::LockedFile::open(copy);
    if (!target.file)
        throw ini::WriteError(copy, target.failure);
    if (target.file->contents())
        return;
    const std::array<std::string_view, 1> pieces{*bytes};
    const auto failure = target.file->replace(pieces);
    if (failure && !(*failure == sys::Failure::ChangedMeanwhile && isFile(copy)))
        throw ini::WriteError(copy, *failure);
}

} // namespace

std::optional<std::string> copyPathOf(const std::string& file, const Folders& folders) {
    if (folders.localAppData.empty() || !isVirtualized(file, folders))
        return std::nullopt;
    std::string rest = file.substr(paths::rootOf(file, Style::windows).size());
    std::ranges::replace(rest, '/', '\\');
    const std::string store =
        paths::childPath(folders.localAppData, "VirtualStore", Style::windows);
    return paths::childPath(store, rest, Style::windows);
}

Folders systemFolders() {
    Folders folders;
    // A 32-bit program is told of "Program Files (x86)" as its Program Files;
    // the 64-bit one it learns from the environment alone.
    for (std::string folder : {windowsFolder(), knownfolders::pathOf(FOLDERID_ProgramFiles),
                               knownfolders::pathOf(FOLDERID_ProgramFilesX86),
                               sys::environmentVariable("ProgramW6432").value_or(""),
                               knownfolders::pathOf(FOLDERID_ProgramData)})
        if (!folder.empty())
            folders.virtualized.push_back(std::move(folder));
    const auto& calls = sys::windows::systemCalls();
    const std::wstring process = calls.processUser();
    const std::wstring desktop = calls.desktopUser();
    if (process.empty() || desktop.empty() || process == desktop) {
        folders.localAppData = knownfolders::pathOf(FOLDERID_LocalAppData);
        return folders;
    }
    folders.otherAccount = OtherAccount{accountNameOf(process), accountNameOf(desktop)};
    folders.localAppData = localAppDataOf(desktop);
    return folders;
}

bool mayWrite(const std::string& file) {
    // A missing folder is no access rule: the write fails for its own reason,
    // as the file manager's would, and no copy would be made for it.
    const std::string folder = paths::parentFolder(file);
    if (!sys::isFolder(folder))
        return true;
    // A file that opens for writing is written in place where no new file
    // may be made beside it, as the file manager's own writes are; only a
    // missing file needs the folder's leave to be made.
    if (!isFile(file))
        return sys::canCreateFilesIn(folder);
    const auto wide = sys::windows::wideNameOf(file);
    if (!wide)
        return false;
    const HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return true;
    }
    return ::GetLastError() != ERROR_ACCESS_DENIED;
}

std::vector<std::string> filesToWrite(const std::string& wcIni, const Folders& folders,
                                      const std::function<bool(const std::string&)>& mayWrite) {
    const std::string file = finalPathOf(wcIni);
    const auto copy = copyPathOf(file, folders);
    if (!copy) {
        if (folders.otherAccount && isVirtualized(file, folders))
            refuseForOtherAccount(wcIni, *folders.otherAccount);
        return {wcIni};
    }
    const bool writable = mayWrite(wcIni);
    // Another account reaches the desktop user's copy only where that
    // user's folders let it; the file manager then reads it unchanged.
    if (folders.otherAccount && (isFile(*copy) || !writable) && !mayWrite(*copy))
        refuseForOtherAccount(wcIni, *folders.otherAccount);
    // Once the copy exists the file manager reads it; an elevated or 64-bit
    // one still reads the file itself, which is kept in step where allowed.
    if (isFile(*copy))
        return writable ? std::vector{wcIni, *copy} : std::vector{*copy};
    if (writable)
        return {wcIni};
    // Windows would make the copy from the file, or a new file there when
    // there is none yet.
    if (isFile(wcIni))
        makeCopy(wcIni, *copy);
    else
        settings::createFolderOf(*copy);
    return {*copy};
}

} // namespace virtualstore
