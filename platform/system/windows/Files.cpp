// The file half of the system layer on Windows: whole-file reads, and
// rewrites through a draft that the system's own replacement puts in the
// file's place, keeping what Windows keeps about a file. Writers take turns
// through a named mutex keyed by the file's final path, which any user can
// make wherever the file lies, and which the system hands on when its holder
// ends, however it ends.

#include "System.h"
#include "SystemCalls.h"
#include "WholeAnswer.h"
#include "WideNames.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <windows.h>

#include <sddl.h>
#include <winternl.h>

namespace sys {
namespace {

using windows::systemCalls;
using windows::wideNameOf;

// A handle that is closed on every way out of a scope.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE)
        : handle_(handle) {}
    Handle(Handle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~Handle() {
        if (isOpen())
            ::CloseHandle(handle_);
    }

    HANDLE get() const { return handle_; }
    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

private:
    HANDLE handle_;
};

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack.
constexpr DWORD errorDiskQuotaExceeded = 1295;

// What an error of the system means to a user who wanted the file changed.
Failure failureOf(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return Failure::NoPermission;
    case ERROR_WRITE_PROTECT:
        return Failure::ReadOnlyDisk;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
        return Failure::MissingFolder;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return Failure::BadName;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return Failure::InUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case errorDiskQuotaExceeded:
        return Failure::DiskFull;
    default:
        return Failure::Other;
    }
}

Failure lastFailure() {
    return failureOf(::GetLastError());
}

// Virus scanners, indexers and sync clients open a file for a moment when it
// changes, and some share it with no one meanwhile. What they refuse is tried
// again, with growing pauses, for a few seconds: longer, and the file is
// held by a program that keeps it, which the user is told.
bool isMomentaryHold(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

template <typename Attempt> bool tryThroughHolds(Attempt&& attempt, bool deniedIsHold = false) {
    constexpr ULONGLONG patienceMs = 3000;
    const ULONGLONG start = ::GetTickCount64();
    for (DWORD pauseMs = 1;; pauseMs = std::min<DWORD>(2 * pauseMs, 200)) {
        if (attempt())
            return true;
        const DWORD error = ::GetLastError();
        const bool held =
            isMomentaryHold(error) || (deniedIsHold && error == ERROR_ACCESS_DENIED);
        if (!held || ::GetTickCount64() - start >= patienceMs) {
            ::SetLastError(error);
            return false;
        }
        ::Sleep(pauseMs);
    }
}

// Readers let every other program go on reading, writing, and replacing the file.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Handle openForReading(const std::wstring& path) {
    return Handle(::CreateFileW(path.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

// What the layer asks of an open file.
struct Facts {
    DWORD attributes = 0;
    std::uint64_t size = 0;
    LONGLONG written = 0;
    DWORD links = 1;
};

std::optional<Facts> factsOf(HANDLE file) {
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard))
        return std::nullopt;
    return Facts{basic.FileAttributes, static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
                 basic.LastWriteTime.QuadPart, standard.NumberOfLinks};
}

// The file's number on its volume. GetFileInformationByHandleEx tells it
// only with the volume's serial number, which costs Wine a question to its
// mount manager on every call; the system's own query tells the number alone.
std::optional<LONGLONG> idOf(HANDLE file) {
    using Query = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
    static const auto query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    IO_STATUS_BLOCK status{};
    FILE_INTERNAL_INFORMATION id{};
    if (!query || query(file, &status, &id, sizeof id, FileInternalInformation) < 0)
        return std::nullopt;
    return id.IndexNumber.QuadPart;
}

// A file on a disk. A folder does not open as a file at all; a device (NUL,
// CON, COM1) or a pipe does, and reading one could wait or never end.
std::optional<Facts> regularFileFacts(HANDLE file) {
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return std::nullopt;
    const auto facts = factsOf(file);
    if (!facts || (facts->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return facts;
}

// Reads to the end of the file, straight into a string of the size the file
// had when it was opened, but stops once well past that size: a program that
// keeps appending to it would otherwise keep the reader busy for ever. A
// writer notices such growth by the changed size and starts again. The size
// is at most `largestIniFile`, so no sum here comes near the end of a size_t.
std::optional<std::string> readAll(HANDLE file, std::uint64_t sizeWhenOpened) {
    constexpr std::size_t growthAllowance = 1u << 20;
    const auto limit = static_cast<std::size_t>(sizeWhenOpened) + growthAllowance;
    // One byte more than expected, to see the end without another call.
    std::string bytes(static_cast<std::size_t>(sizeWhenOpened) + 1, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == bytes.size())
            bytes.resize(std::min(2 * bytes.size(), limit));
        const auto wanted = static_cast<DWORD>(bytes.size() - filled);
        DWORD count = 0;
        if (!::ReadFile(file, bytes.data() + filled, wanted, &count, nullptr))
            return std::nullopt;
        if (count == 0)
            break;
        filled += count;
    }
    bytes.resize(filled);
    return bytes;
}

bool writeAll(HANDLE file, std::span<const std::string_view> pieces) {
    for (std::string_view bytes : pieces)
        while (!bytes.empty()) {
            const auto portion = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD written = 0;
            if (!::WriteFile(file, bytes.data(), portion, &written, nullptr) || written == 0)
                return false;
            bytes.remove_prefix(written);
        }
    return true;
}

std::optional<std::wstring> fullNameOf(const std::wstring& name) {
    auto full = windows::wholeAnswer([&name](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(name.c_str(), size, buffer, nullptr);
    });
    return full.empty() ? std::nullopt : std::optional(std::move(full));
}

std::optional<std::wstring> finalPathOf(HANDLE file, DWORD form) {
    auto path = windows::wholeAnswer([file, form](wchar_t* buffer, DWORD size) {
        return ::GetFinalPathNameByHandleW(file, buffer, size, form);
    });
    return path.empty() ? std::nullopt : std::optional(std::move(path));
}

// The file an open name finally leads to, through symbolic links and
// junctions, as the system names it ("\\?\C:\..."), so that a link stays a
// link and its target gets the new content: ReplaceFileW given a link turns
// it into a file, and under Wine deletes its target too.
//
// RAM disks, image mounters and user-mode file systems often cannot give a
// file's normalized name; the name it was opened by, or else the full name,
// then does, unless that name is itself a link, which is not replaced blind.
std::optional<std::wstring> finalPathOf(HANDLE file, const std::wstring& name) {
    if (auto path = finalPathOf(file, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS))
        return path;
    if (auto path = finalPathOf(file, FILE_NAME_OPENED | VOLUME_NAME_DOS))
        return path;
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return std::nullopt;
    return fullNameOf(name);
}

std::wstring folderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring nameOf(const std::wstring& path) {
    return path.substr(path.find_last_of(L"\\/") + 1);
}

// ".<file name><suffix>" beside the file: a name no user would give a file.
std::wstring besideOf(const std::wstring& path, std::wstring_view suffix) {
    return folderOf(path) + L"\\." + nameOf(path) + std::wstring(suffix);
}

// The new content goes to a draft, torn until it has reached the disk. Only
// the writer with the turn touches it, so a draft under this name is always
// a killed writer's, and the next writer's replaces it.
std::wstring draftOf(const std::wstring& path) {
    return besideOf(path, L".tolvane-draft");
}

// A draft that has reached the disk, which the system's replacement opens
// by name. A file is known to be whole by its name alone, never by what it holds.
std::wstring wholeDraftOf(const std::wstring& path) {
    return besideOf(path, L".tolvane-new");
}

// Where the system's replacement moves the old file aside, so that no
// failure of it leaves the file under a name the writer never learns.
std::wstring backupOf(const std::wstring& path) {
    return besideOf(path, L".tolvane-backup");
}

// The name of the turn among the writers of the file at `path`. Kernel
// object names are compared exactly and may hold no "\" beyond their
// namespace, while file names are compared ignoring case: so the path is
// folded to upper case, its "\" become "/", and a long one is shortened to a
// hash and its end. "Local\" is the user's session, where any user may make
// an object (Wine has the same namespaces, in its server's table).
std::wstring turnNameOf(std::wstring path) {
    path = windows::withoutExtendedForm(path);
    std::wstring folded(path.size(), L'\0');
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.c_str(),
                        static_cast<int>(path.size()), folded.data(),
                        static_cast<int>(folded.size()), nullptr, nullptr, 0) == 0)
        folded = path;
    std::ranges::replace(folded, L'\\', L'/');
    constexpr std::wstring_view prefix = L"Local\\Tolvane write ";
    constexpr std::size_t longest = MAX_PATH - prefix.size() - 1;
    if (folded.size() > longest) {
        std::uint64_t hash = 14695981039346656037u; // FNV-1a
        for (const wchar_t c : folded)
            hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211u;
        std::wstring shortened(16, L'0');
        for (wchar_t& digit : shortened | std::views::reverse) {
            digit = L"0123456789abcdef"[hash % 16];
            hash /= 16;
        }
        folded = shortened + L" " + folded.substr(folded.size() - (longest - 17));
    }
    return std::wstring(prefix) + folded;
}

// The logon session's SID, as text, from this process's token: every
// process of the desktop's session holds it, elevated or not.
std::wstring logonSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    const Handle closing(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    std::vector<std::byte> buffer(size);
    if (size == 0 || !::GetTokenInformation(token, TokenGroups, buffer.data(), size, &size))
        return {};
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& group = groups->Groups[i];
        LPWSTR text = nullptr;
        if ((group.Attributes & SE_GROUP_LOGON_ID) != SE_GROUP_LOGON_ID ||
            !::ConvertSidToStringSidW(group.Sid, &text))
            continue;
        std::wstring sid = text;
        ::LocalFree(text);
        return sid;
    }
    return {};
}

// The turn's security: the session's processes may wait for the mutex and
// release it, and its integrity is medium at most. With the default
// security, a turn an elevated writer made is labelled high, and its DACL
// names the elevated token's owner: a normal writer of the same user could
// then not take it. The default serves where the session has no logon SID.
class TurnSecurity {
public:
    TurnSecurity() {
        const std::wstring session = logonSid();
        if (session.empty())
            return;
        // 0x00100001: SYNCHRONIZE | MUTEX_MODIFY_STATE.
        const std::wstring sddl = L"D:(A;;0x00100001;;;" + session + L")S:(ML;;NW;;;ME)";
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr))
            descriptor_ = nullptr;
        attributes_.lpSecurityDescriptor = descriptor_;
    }
    TurnSecurity(const TurnSecurity&) = delete;
    TurnSecurity& operator=(const TurnSecurity&) = delete;
    ~TurnSecurity() { ::LocalFree(descriptor_); }

    SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{sizeof attributes_, nullptr, FALSE};
};

// The turn among the writers of one file, held while this object lives.
class Turn {
public:
    Turn() = default;
    Turn(Turn&& other) noexcept
        : mutex_(std::move(other.mutex_))
        , held_(std::exchange(other.held_, false)) {}
    Turn& operator=(Turn&& other) noexcept {
        std::swap(mutex_, other.mutex_);
        std::swap(held_, other.held_);
        return *this;
    }
    ~Turn() {
        if (held_)
            ::ReleaseMutex(mutex_.get());
    }

    // Makes the turn's mutex; false when the system will not. Mostly no
    // other writer has one, and the mutex made anew is ours at once, with no
    // second call to the system to take it. Only the rights to wait for it
    // and release it are asked, which its security grants every writer of
    // the session, elevated or not.
    bool make(const std::wstring& path) {
        // Made once: the session's logon SID is the process's for its life.
        static TurnSecurity security;
        mutex_ = Handle(::CreateMutexExW(security.attributes(), turnNameOf(path).c_str(),
                                         CREATE_MUTEX_INITIAL_OWNER,
                                         SYNCHRONIZE | MUTEX_MODIFY_STATE));
        held_ = mutex_.isOpen() && ::GetLastError() != ERROR_ALREADY_EXISTS;
        return mutex_.isOpen();
    }

    // Takes the turn within `waitMs`. A writer that was killed with the turn
    // leaves the mutex abandoned, which hands the turn on: it never wrote
    // anything but its draft, which the next writer replaces.
    bool take(DWORD waitMs) {
        if (held_)
            return true;
        const DWORD outcome = ::WaitForSingleObject(mutex_.get(), waitMs);
        held_ = outcome == WAIT_OBJECT_0 || outcome == WAIT_ABANDONED;
        return held_;
    }

private:
    Handle mutex_;
    bool held_ = false;
};

// How long a writer waits for another's turn to end: the user waits on the
// window meanwhile, and a writer that keeps the turn this long has hung.
constexpr DWORD turnPatienceMs = 5000;

// The attributes a draft takes from the file it replaces; the read-only one
// never comes this far.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Why a draft could not be made.
enum class NoDraft {
    FolderClosed,  // the folder allows no new file
    LeftoverStays, // a killed writer's draft is there, and may not be removed
    Failed,        // the system's error is the last error
};

// With the right to delete it, which a folder's ACL may grant the handle
// that made the file and no other opening: the draft is renamed and, when it
// is not wanted, deleted through this handle. Shared for deleting, so that
// the rights the system's replacement will need can be tried by name.
Handle createDraft(const std::wstring& name, DWORD attributes) {
    return Handle(systemCalls().createFile(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                           CREATE_NEW,
                                           attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes));
}

// Deletes an open file through its own handle, which needs no right of the folder.
bool deleteThroughHandle(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition) != FALSE;
}

// The new content, flushed to the disk; open until it is handed on.
struct Draft {
    std::wstring name;
    Handle file;
};

// Lets the draft go and removes it: its content is not to be put in place.
void discard(Draft& draft) {
    const bool deleted = draft.file.isOpen() && deleteThroughHandle(draft.file.get());
    draft.file = Handle();
    if (!deleted)
        systemCalls().deleteFile(draft.name.c_str());
}

// The new content in the draft beside the file; or why there is none (and
// then nothing is left of it).
std::variant<Draft, NoDraft>
writeDraft(const std::wstring& path, std::span<const std::string_view> pieces, DWORD attributes) {
    Draft draft{draftOf(path), createDraft(draftOf(path), attributes)};
    if (!draft.file.isOpen()) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED)
            return NoDraft::FolderClosed;
        if (error != ERROR_FILE_EXISTS)
            return NoDraft::Failed;
        // A killed writer's draft: made anew, not overwritten, as overwriting
        // needs the attributes it happens to have. A scanner may still hold
        // the removed one for a moment, which refuses a new one meanwhile.
        if (!systemCalls().deleteFile(draft.name.c_str())) {
            // A folder of the draft's name is no draft: the write fails for it.
            const DWORD refusal = ::GetLastError();
            const DWORD found = ::GetFileAttributesW(draft.name.c_str());
            ::SetLastError(refusal);
            if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0)
                return NoDraft::Failed;
            return NoDraft::LeftoverStays;
        }
        if (!tryThroughHolds(
                [&] {
                    draft.file = createDraft(draft.name, attributes);
                    return draft.file.isOpen();
                },
                true))
            return NoDraft::Failed;
    }
    const bool whole = writeAll(draft.file.get(), pieces) && ::FlushFileBuffers(draft.file.get());
    const DWORD error = ::GetLastError();
    if (whole)
        return draft;
    discard(draft);
    ::SetLastError(error);
    return NoDraft::Failed;
}

} // namespace

// The file as it was read, under the writers' turn.
struct LockedFile::State {
    std::wstring path; // the file itself, through any link
    Turn turn;
    std::optional<Facts> read; // the file as it was read; nothing when there was none
    LONGLONG readId = 0;
    std::optional<std::string> contents;
};

namespace {

using Opening = LockedFile::Opening;

Opening failed(Failure failure) {
    return Opening{std::nullopt, failure};
}

// Opens an existing file for reading, through a scanner's moment's hold.
Handle openHeldFile(const std::wstring& path) {
    Handle file;
    tryThroughHolds([&] {
        file = openForReading(path);
        return file.isOpen();
    });
    return file;
}

// A device's name (CON, NUL, COM1), in whatever folder, names the device,
// which the full name shows.
bool isDevice(const std::wstring& fullName) {
    return fullName.starts_with(L"\\\\.\\");
}

// Why a name that would not open for reading cannot be written.
Failure whyNotOpened(const std::wstring& name, DWORD error) {
    if (const auto full = fullNameOf(name); full && isDevice(*full))
        return Failure::NotAFile;
    // A folder refuses to open as a file with the error of a file one may not read.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Failure::NotAFile;
    return failureOf(error);
}

// Reads the file under the turn, from the handle `file` opened on it.
std::optional<Failure> readUnderTurn(LockedFile::State& state, HANDLE file) {
    const auto facts = regularFileFacts(file);
    const auto id = facts ? idOf(file) : std::nullopt;
    if (!facts || !id)
        return Failure::NotAFile;
    if (facts->size > largestIniFile)
        return Failure::TooLarge;
    state.contents = readAll(file, facts->size);
    if (!state.contents)
        return lastFailure();
    state.read = facts;
    state.readId = *id;
    return std::nullopt;
}

// Whether `file` is the file that was read, as it was. A file written in
// place has another size or another time of writing, one put in its place is
// another file. The change time would tell more than that: sync clients and
// scanners touch it when they note the file, without changing it. Both are
// of one name, so of one volume: the file's number on its volume tells it.
bool isAsRead(const LockedFile::State& state, HANDLE file) {
    const auto now = factsOf(file);
    const auto id = now ? idOf(file) : std::nullopt;
    return id && now->size == state.read->size && now->written == state.read->written &&
           *id == state.readId;
}

// A program that does not take turns (an editor, the file manager itself)
// may have replaced or written the file since it was read; its change would
// be lost by putting ours in place. Asked by name, without opening the file:
// a file written in place, or another put in its place, has another size or
// time of writing, as a new file's time is that of its own writing. Opening
// it to compare its number on the volume as well cost a tenth of every write
// under Wine (three more requests to its server, x86, 64 KiB); only a file
// given the very size and time of the one read escapes this check, and on a
// network share a change another machine made in the last few seconds,
// which Windows may answer from what it last learned of the file.
bool changedSinceRead(const LockedFile::State& state) {
    WIN32_FILE_ATTRIBUTE_DATA now{};
    if (!systemCalls().fileAttributes(state.path.c_str(), &now)) {
        const DWORD error = ::GetLastError();
        return state.read || (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND);
    }
    if (!state.read || (now.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return true;
    const std::uint64_t size = std::uint64_t{now.nFileSizeHigh} << 32 | now.nFileSizeLow;
    const auto written =
        static_cast<LONGLONG>(std::uint64_t{now.ftLastWriteTime.dwHighDateTime} << 32 |
                              now.ftLastWriteTime.dwLowDateTime);
    return size != state.read->size || written != state.read->written;
}

// For a writable file where no draft can be made (a folder that allows no
// new file, such as one under Program Files where the user was given this
// file alone), or that has other names (hard links) which a replacement
// would leave with the old content. Space is claimed first, so a full disk
// fails before the first byte changes; no kill can be made safe against.
// After a replacement that other programs' holds kept refusing, they are not
// waited out a second time.
std::optional<Failure> rewriteInPlace(const LockedFile::State& state,
                                      std::span<const std::string_view> pieces,
                                      bool waitThroughHolds = true) {
    Handle file;
    const auto open = [&] {
        file = Handle(::CreateFileW(state.path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        return file.isOpen();
    };
    if (!(waitThroughHolds ? tryThroughHolds(open) : open()))
        return lastFailure();
    if (!isAsRead(state, file.get()))
        return Failure::ChangedMeanwhile;
    std::uint64_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    // Only ever more room: less than the file's size would cut the file short.
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (size > state.read->size &&
        !::SetFileInformationByHandle(file.get(), FileAllocationInfo, &room, sizeof room) &&
        failureOf(::GetLastError()) == Failure::DiskFull)
        return Failure::DiskFull;
    if (!writeAll(file.get(), pieces) || !::SetEndOfFile(file.get()) ||
        !::FlushFileBuffers(file.get()))
        return lastFailure();
    return std::nullopt;
}

// The kernel's name of a full Win32 path ("C:\x", "\\server\share\x",
// "\\?\C:\x"), which a rename through a handle takes: "\??\C:\x".
std::wstring kernelNameOf(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\"))
        return L"\\??\\" + path.substr(4);
    if (path.starts_with(L"\\\\"))
        return L"\\??\\UNC\\" + path.substr(2);
    return L"\\??\\" + path;
}

// Gives the open `file` the name `path`, over a file of that name only when
// `replacing`: one rename, as a move is, without opening the file again.
bool renameTo(HANDLE file, const std::wstring& path, bool replacing) {
    const std::wstring name = kernelNameOf(path);
    const std::size_t nameBytes = name.size() * sizeof(wchar_t);
    // The name runs on past the end of the structure, which holds its first character.
    std::vector<std::byte> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes +
                                  sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replacing;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, name.c_str(), nameBytes + sizeof(wchar_t));
    return ::SetFileInformationByHandle(file, FileRenameInfo, rename,
                                        static_cast<DWORD>(buffer.size())) != FALSE;
}

// Renames the draft into the file's place, and creates a missing file with
// a rename that never replaces a file made meanwhile. The draft is gone
// afterwards, whatever happened.
std::optional<Failure> renameIntoPlace(const LockedFile::State& state, Draft draft) {
    const bool replacing = state.read.has_value();
    // A rename over a file that another program holds open is refused as access denied.
    if (tryThroughHolds([&] { return renameTo(draft.file.get(), state.path, replacing); }, true))
        return std::nullopt;
    const DWORD error = ::GetLastError();
    discard(draft);
    if (!state.read && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
        return Failure::ChangedMeanwhile;
    return failureOf(error);
}

bool exists(const std::wstring& name) {
    return ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Moves `from` into the missing file's place.
bool moveIntoPlace(const std::wstring& from, const std::wstring& path) {
    return ::MoveFileExW(from.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

// The system's replacement (ReplaceFileW) reopens the draft by name for the
// rights to delete it and to set its security, which a folder's ACL may
// grant the handle that made the draft and refuse to any other opening.
bool reopensByName(const Draft& draft) {
    const Handle again(
        systemCalls().createFile(draft.name.c_str(), DELETE | WRITE_DAC, shareAll, OPEN_EXISTING, 0));
    return again.isOpen();
}

// Removes what a failed or killed replacement left beside a whole file: a
// backup or a whole draft would stand in the next replacement's way. False
// when one stays.
bool removeLeftovers(const std::wstring& path) {
    bool removed = true;
    for (const std::wstring& name : {wholeDraftOf(path), backupOf(path)})
        if (!systemCalls().deleteFile(name.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
            removed = false;
    return removed;
}

// Puts the draft in the file's place through the system's replacement,
// which keeps what Windows keeps about the old file. The old file is moved
// to the backup name first, so that whatever the replacement leaves undone,
// the file ends holding its old or its new bytes: put back from the backup,
// else from the whole draft. The backup is removed once the file is whole.
std::optional<Failure> replaceBySystem(const LockedFile::State& state, Draft draft) {
    const std::wstring whole = wholeDraftOf(state.path);
    if (!renameTo(draft.file.get(), whole, false)) {
        const Failure failure = lastFailure();
        discard(draft);
        return failure;
    }
    // The replacement opens the draft itself, sharing it with no one.
    draft.file = Handle();
    const std::wstring backup = backupOf(state.path);
    auto& calls = systemCalls();
    const bool replaced = tryThroughHolds([&] {
        return calls.replaceFile(state.path.c_str(), whole.c_str(), backup.c_str()) != FALSE;
    });
    const DWORD error = ::GetLastError();
    if (replaced) {
        calls.deleteFile(backup.c_str());
        return std::nullopt;
    }
    // After ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 the old file lies under the
    // backup name; after any failure, a missing file is put back. What could
    // not be put back stays for the next writer to restore.
    if (!exists(state.path) && !moveIntoPlace(backup, state.path))
        moveIntoPlace(whole, state.path);
    if (exists(state.path)) {
        calls.deleteFile(whole.c_str());
        calls.deleteFile(backup.c_str());
    }
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        return Failure::NotReplaced;
    return failureOf(error);
}

// A missing file that a failed or killed replacement left under the backup
// name, or only as its whole draft, is put back before it is read: the
// backup first, as it held the file's own bytes. A torn draft is no file.
std::optional<Failure> restoreLeftBehind(const std::wstring& path) {
    for (const std::wstring& name : {backupOf(path), wholeDraftOf(path)}) {
        if (moveIntoPlace(name, path))
            return std::nullopt;
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS)
            return std::nullopt; // made meanwhile, and read as it is
        if (error != ERROR_FILE_NOT_FOUND)
            return failureOf(error);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> readFile(const std::string& fileName) {
    const auto name = wideNameOf(fileName);
    const Handle file = name ? openForReading(*name) : Handle();
    const auto facts = file.isOpen() ? regularFileFacts(file.get()) : std::nullopt;
    if (!facts || facts->size > largestIniFile)
        return std::nullopt;
    return readAll(file.get(), facts->size);
}

LockedFile::Opening LockedFile::open(const std::string& fileName) {
    const auto name = wideNameOf(fileName);
    if (!name)
        return failed(Failure::BadName);
    auto state = std::make_unique<State>();
    Handle file = openHeldFile(*name);
    if (file.isOpen()) {
        const auto facts = regularFileFacts(file.get());
        if (!facts)
            return failed(Failure::NotAFile);
        if (facts->size > largestIniFile)
            return failed(Failure::TooLarge);
        auto path = finalPathOf(file.get(), *name);
        if (!path)
            return failed(lastFailure());
        state->path = std::move(*path);
    } else if (const DWORD error = ::GetLastError(); error == ERROR_FILE_NOT_FOUND) {
        auto path = fullNameOf(*name);
        if (!path)
            return failed(Failure::BadName);
        if (isDevice(*path))
            return failed(Failure::NotAFile);
        state->path = std::move(*path);
    } else {
        return failed(whyNotOpened(*name, error));
    }
    if (!state->turn.make(state->path))
        return failed(lastFailure());
    // Mostly no other writer has the turn, and the file just opened is read
    // through at once. A writer that has it may be about to replace the
    // file, which a handle held open here would stop: it is let go first,
    // and the file opened anew once the turn is ours.
    if (!file.isOpen() || !state->turn.take(0)) {
        file = Handle();
        if (!state->turn.take(turnPatienceMs))
            return failed(Failure::Busy);
        file = openHeldFile(state->path);
        if (!file.isOpen() && ::GetLastError() != ERROR_FILE_NOT_FOUND)
            return failed(lastFailure());
    }
    if (!file.isOpen()) {
        if (const auto failure = restoreLeftBehind(state->path))
            return failed(*failure);
        file = openHeldFile(state->path);
        if (!file.isOpen() && ::GetLastError() != ERROR_FILE_NOT_FOUND)
            return failed(lastFailure());
    }
    if (file.isOpen())
        if (const auto failure = readUnderTurn(*state, file.get()))
            return failed(*failure);
    return Opening{LockedFile(std::move(state)), {}};
}

LockedFile::LockedFile(std::unique_ptr<State> state)
    : state_(std::move(state)) {}
LockedFile::LockedFile(LockedFile&&) noexcept = default;
LockedFile& LockedFile::operator=(LockedFile&&) noexcept = default;
LockedFile::~LockedFile() = default;

const std::optional<std::string>& LockedFile::contents() const {
    return state_->contents;
}

std::optional<Failure> LockedFile::replace(std::span<const std::string_view> pieces) {
    const State& state = *state_;
    // Wine lets an administrator replace a read-only file; Windows would not.
    const DWORD attributes = state.read ? state.read->attributes : 0;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Failure::ReadOnly;
    if (state.read && state.read->links > 1)
        return rewriteInPlace(state, pieces);
    // Windows' replacement keeps the file's security, streams and short
    // name, which a rename would lose. Wine's keeps nothing a rename would
    // lose, and is two renames through a temporary file that a kill between
    // them leaves missing: there one rename replaces the file.
    const bool systemReplaces = state.read && systemCalls().replacementKeepsTheFile();
    // Only the system's replacement leaves a backup or a whole draft behind.
    if (systemReplaces && !removeLeftovers(state.path))
        return rewriteInPlace(state, pieces);
    auto draft = writeDraft(state.path, pieces, attributes & keptAttributes);
    if (const NoDraft* none = std::get_if<NoDraft>(&draft)) {
        if (*none == NoDraft::Failed)
            return lastFailure();
        return state.read ? rewriteInPlace(state, pieces) : Failure::NoPermission;
    }
    Draft& made = std::get<Draft>(draft);
    if (changedSinceRead(state)) {
        discard(made);
        return Failure::ChangedMeanwhile;
    }
    if (systemReplaces && !reopensByName(made)) {
        discard(made);
        return rewriteInPlace(state, pieces);
    }
    const auto failure = systemReplaces ? replaceBySystem(state, std::move(made))
                                        : renameIntoPlace(state, std::move(made));
    // A user given the right to write this file but not to delete it (a
    // grant on the file alone) may not replace it, but may still write it;
    // a rename over a file another program holds open is refused the same way.
    if (failure == Failure::NoPermission && state.read)
        return rewriteInPlace(state, pieces, false);
    return failure;
}

} // namespace sys
