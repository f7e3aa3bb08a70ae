// Folders, the running program and the drives through the Win32 API's wide
// ("W") functions; names cross this layer as UTF-8.

#include "Folders.h"

#include "SystemCalls.h"
#include "Utf8Names.h"
#include "WholeAnswer.h"
#include "WideNames.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <memory>
#include <string_view>

#include <windows.h>

namespace sys {
namespace {

using windows::utf8NameOf;
using windows::wholeAnswer;
using windows::wideNameOf;

// Text that is not UTF-8, or holds a NUL, names no file.
constexpr int invalidName = ERROR_INVALID_NAME;

constexpr DWORD noAttributes = INVALID_FILE_ATTRIBUTES;

DWORD attributesOf(const std::wstring& name) {
    return ::GetFileAttributesW(name.c_str());
}

// The system's failed opening is INVALID_HANDLE_VALUE, which is not null.
struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
};
struct SearchCloser {
    void operator()(HANDLE search) const {
        if (search != INVALID_HANDLE_VALUE)
            ::FindClose(search);
    }
};
using Search = std::unique_ptr<void, SearchCloser>;

// A symbolic link or junction: its attributes are its own; what it leads to
// is opened to be asked.
bool leadsToFolder(const std::wstring& name) {
    const std::unique_ptr<void, HandleCloser> handle(::CreateFileW(
        name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    return ::GetFileInformationByHandle(handle.get(), &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder that stands for the current directory, and where the program
// has left the current directory meanwhile.
struct Working {
    std::string folder;
    std::string leftAt;
};
std::optional<Working> working;

// The system folder ("C:\Windows\System32"), where the current directory
// can wait: nobody ejects, renames or deletes it.
std::wstring systemFolder() {
    return wholeAnswer(
        [](wchar_t* buffer, DWORD size) { return ::GetSystemDirectoryW(buffer, size); });
}

// utf8NameOf into a buffer kept from one name to the next.
void utf8NameInto(const wchar_t* wide, std::string& utf8) {
    const auto length = static_cast<int>(std::wcslen(wide));
    // No UTF-16 unit takes more than three bytes of UTF-8.
    utf8.resize(static_cast<std::size_t>(length) * 3);
    const int written = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(),
                                              static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(std::max(written, 0)));
}

bool isDotOrDotDot(const wchar_t* name) {
    const std::wstring_view text(name);
    return text == L"." || text == L"..";
}

// Calls `take` with each entry of `folder` that the system's search for
// `pattern` finds, but "." and ".."; 0, or why the folder could not be read
// whole.
template <typename Take>
int readEntries(const std::string& folder, Take take, const std::wstring& wanted = L"*") {
    const auto wide = wideNameOf(folder);
    if (!wide)
        return invalidName;
    const bool closed = !wide->empty() && (wide->back() == L'\\' || wide->back() == L'/');
    const std::wstring pattern = *wide + (closed ? L"" : L"\\") + wanted;
    WIN32_FIND_DATAW entry{};
    const Search search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH));
    if (search.get() == INVALID_HANDLE_VALUE) {
        const int error = static_cast<int>(::GetLastError());
        // The root of an empty drive has not even "." to find, and a pattern
        // may find nothing at all.
        return error == ERROR_FILE_NOT_FOUND && isFolder(folder) ? 0 : error;
    }
    do {
        if (!isDotOrDotDot(entry.cFileName))
            take(entry);
    } while (::FindNextFileW(search.get(), &entry));
    const DWORD error = ::GetLastError();
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
}

} // namespace

std::string currentDirectory() {
    const std::wstring current = wholeAnswer(
        [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
    return current.empty() ? std::string("C:\\") : utf8NameOf(current);
}

int setCurrentDirectory(const std::string& folder) {
    const auto wide = wideNameOf(folder);
    if (!wide)
        return invalidName;
    return ::SetCurrentDirectoryW(wide->c_str()) ? 0 : static_cast<int>(::GetLastError());
}

std::string workingFolder() {
    const std::string current = currentDirectory();
    // A current directory moved by other means since counts again.
    return working && current == working->leftAt ? working->folder : current;
}

void setWorkingFolder(const std::string& folder) {
    const std::wstring system = systemFolder();
    if (!system.empty())
        ::SetCurrentDirectoryW(system.c_str());
    working = Working{folder, currentDirectory()};
}

std::string fullFolderPath(const std::string& folder) {
    const auto wide = wideNameOf(folder);
    if (!wide)
        return folder;
    std::wstring full = wholeAnswer([&](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(wide->c_str(), size, buffer, nullptr);
    });
    if (full.empty())
        return folder;
    // "C:\Icons\" reads "C:\Icons" as the current directory; "C:\" stays.
    while (full.size() > 3 && full.back() == L'\\' && full[full.size() - 2] != L'\\')
        full.pop_back();
    return utf8NameOf(full);
}

std::string browsedFolderPath(const std::string& folder) {
    // The system's full path is made by name alone: links are kept.
    return fullFolderPath(folder);
}

bool isFolder(const std::string& path) {
    const auto wide = wideNameOf(path);
    if (!wide)
        return false;
    const DWORD attributes = attributesOf(*wide);
    if (attributes == noAttributes)
        return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return leadsToFolder(*wide);
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool exists(const std::string& path) {
    const auto wide = wideNameOf(path);
    return wide && attributesOf(*wide) != noAttributes;
}

bool canCreateFilesIn(const std::string& folder) {
    const auto wide = wideNameOf(folder);
    if (!wide || wide->empty())
        return false;
    const bool closed = wide->back() == L'\\' || wide->back() == L'/' || wide->back() == L':';
    // A name no user gives a file, gone again when its handle closes, even
    // if the program is killed in between.
    const std::wstring trial = *wide + (closed ? L"" : L"\\") + L".tolvane-trial-" +
                               std::to_wstring(::GetCurrentProcessId()) + L"-" +
                               std::to_wstring(::GetTickCount64());
    const HANDLE file = ::CreateFileW(
        trial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

int createFolder(const std::string& folder) {
    const auto wide = wideNameOf(folder);
    if (!wide)
        return invalidName;
    if (::CreateDirectoryW(wide->c_str(), nullptr))
        return 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS ? 0 : static_cast<int>(error);
}

std::string executablePath() {
    // The module file name has no length limit; a full buffer means it was cut.
    const std::wstring path = wholeAnswer(
        [](wchar_t* buffer, DWORD size) { return ::GetModuleFileNameW(nullptr, buffer, size); });
    return path.empty() ? std::string() : utf8NameOf(path);
}

std::optional<std::string> environmentVariable(const std::string& name) {
    const auto wideName = wideNameOf(name);
    if (!wideName)
        return std::nullopt;
    ::SetLastError(ERROR_SUCCESS);
    const std::wstring value = wholeAnswer([&](wchar_t* buffer, DWORD size) {
        return ::GetEnvironmentVariableW(wideName->c_str(), buffer, size);
    });
    // An empty answer is an empty value or none at all; only the error tells.
    if (value.empty() && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;
    return utf8NameOf(value);
}

std::string homeFolder() {
    return environmentVariable("USERPROFILE").value_or("C:\\");
}

FolderEntries listFolder(const std::string& folder, const FileNameFilter& keep) {
    FolderEntries entries;
    // One buffer for the names tried: only a file kept costs a name of its own.
    std::string name;
    entries.error = readEntries(folder, [&](const WIN32_FIND_DATAW& entry) {
        const DWORD attributes = entry.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (listsFolder((attributes & FILE_ATTRIBUTE_HIDDEN) != 0,
                            (attributes & FILE_ATTRIBUTE_SYSTEM) != 0))
                entries.folders.push_back(utf8NameOf(entry.cFileName));
            return;
        }
        if (!keep || (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
            return;
        utf8NameInto(entry.cFileName, name);
        if (keep(name))
            entries.files.push_back(name);
    });
    if (entries.error != 0) {
        entries.folders.clear();
        entries.files.clear();
    }
    return entries;
}

FolderEntries listFiles(const std::string& folder, const std::string& pattern,
                        const FileNameFilter& keep) {
    FolderEntries entries;
    const auto widePattern = wideNameOf(pattern);
    if (!widePattern || widePattern->empty()) {
        entries.error = invalidName;
        return entries;
    }
    std::string name;
    entries.error = readEntries(
        folder,
        [&](const WIN32_FIND_DATAW& entry) {
            const DWORD attributes = entry.dwFileAttributes;
            if ((attributes &
                 (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
                return;
            utf8NameInto(entry.cFileName, name);
            if (keep(name))
                entries.files.push_back(name);
        },
        *widePattern);
    if (entries.error != 0)
        entries.files.clear();
    return entries;
}

std::optional<std::vector<std::string>> entryNames(const std::string& folder) {
    std::vector<std::string> names;
    if (readEntries(folder, [&](const WIN32_FIND_DATAW& entry) {
            names.push_back(utf8NameOf(entry.cFileName));
        }) != 0)
        return std::nullopt;
    return names;
}

std::vector<std::string> driveRoots() {
    std::vector<std::string> roots;
    const DWORD letters = ::GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if ((letters & (1u << letter)) == 0)
            continue;
        const std::array<wchar_t, 4> root{static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
        const UINT type = windows::systemCalls().driveType(root.data());
        if (type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR)
            roots.push_back(std::string{static_cast<char>('A' + letter), ':', '\\'});
    }
    return roots;
}

} // namespace sys
