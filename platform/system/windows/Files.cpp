// The file half of the system layer on Windows: whole-file reads, and
// rewrites through a draft moved over the old file, with writers taking turns
// through a lock file that the system removes when its holder ends, however
// it ends.

#include "System.h"
#include "WideNames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include <windows.h>

namespace sys {
namespace {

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

// Readers let every other program go on reading, writing, and replacing the file.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Handle openForReading(const std::wstring& path) {
    return Handle(::CreateFileW(path.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Opens for asking what the file is, which no other program's sharing mode prevents.
Handle openForAsking(const std::wstring& path) {
    return Handle(::CreateFileW(path.c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A file on a disk. A folder does not open as a file at all; a device (NUL,
// CON, COM1) or a pipe does, and reading one could wait or never end.
bool isRegularFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
    return ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::uint64_t sizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

// Reads to the end of the file, but stops once well past the size the file
// had when it was opened: a program that keeps appending to it would
// otherwise keep the reader busy for ever. A writer notices such growth by
// the changed size and starts again.
std::optional<std::string> readAll(HANDLE file, std::uint64_t sizeWhenOpened) {
    constexpr std::uint64_t growthAllowance = 1u << 20;
    const std::uint64_t limit = sizeWhenOpened + growthAllowance;
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    while (bytes.size() < limit) {
        DWORD count = 0;
        if (!::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr))
            return std::nullopt;
        if (count == 0)
            break;
        bytes.append(chunk.data(), count);
    }
    return bytes;
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto portion = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), portion, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// The file a name finally leads to, through symbolic links and junctions, as
// the system names it ("\\?\C:\..."), so that a link stays a link and its
// target gets the new content. A missing file is its own full name. Nothing
// for a folder, a device, or a file that cannot be opened.
//
// ReplaceFileW would do part of the work, but replaces a link with a file,
// and under Wine deletes the link's target too.
std::optional<std::wstring> finalPathOf(const std::wstring& name) {
    const Handle file = openForAsking(name);
    if (!file.isOpen()) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
        std::wstring full(size, L'\0');
        const DWORD length = ::GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
        if (size == 0 || length == 0 || length >= size)
            return std::nullopt;
        full.resize(length);
        return full;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!isRegularFile(file.get(), info))
        return std::nullopt;
    constexpr DWORD form = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD size = ::GetFinalPathNameByHandleW(file.get(), nullptr, 0, form);
    std::wstring path(size, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(file.get(), path.data(), size, form);
    if (size == 0 || length == 0 || length >= size)
        return std::nullopt;
    path.resize(length);
    return path;
}

std::wstring folderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring nameOf(const std::wstring& path) {
    return path.substr(path.find_last_of(L"\\/") + 1);
}

// Beside the file, each writer's new content goes to a draft named
// ".<file name>.tolvane-XXXXXX", six letters or digits in place of the X's,
// and the turn among writers is the lock file ".<file name>.tolvane-lock":
// names no user would give a file, as stale drafts are removed by name.
constexpr std::size_t draftSuffixLength = 6;

std::wstring draftPrefix(const std::wstring& fileName) {
    return L"." + fileName + L".tolvane-";
}

std::wstring lockNameOf(const std::wstring& path) {
    return folderOf(path) + L'\\' + draftPrefix(nameOf(path)) + L"lock";
}

bool isLetterOrDigit(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

bool isDraftOf(const WIN32_FIND_DATAW& entry, const std::wstring& fileName) {
    const std::wstring name = entry.cFileName;
    const std::wstring prefix = draftPrefix(fileName);
    // File names match ignoring letter case, as the system matches them.
    return (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
               0 &&
           name.size() == prefix.size() + draftSuffixLength &&
           ::CompareStringOrdinal(name.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                  static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       isLetterOrDigit);
}

// A writer killed between making its draft and moving it over the file
// leaves the draft behind. The next writer holds the turn, so no other
// writer of this file is between those two steps, and every draft of it is
// stale.
void removeStaleDrafts(const std::wstring& folder, const std::wstring& fileName) {
    const std::wstring pattern = folder + L'\\' + draftPrefix(fileName) + L'*';
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
        if (isDraftOf(entry, fileName))
            ::DeleteFileW((folder + L'\\' + entry.cFileName).c_str());
    while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}

// The turn among the writers of a file: its lock file, open to one writer at
// a time (it shares it with no one) and deleted by the system when that
// writer's handle closes, also when the writer is killed. Locking a range of
// the file itself would not do: a file that another handle holds open cannot
// be replaced on every Windows, and the lock would go with the old file.
Handle takeTurn(const std::wstring& path) {
    const std::wstring lockName = lockNameOf(path);
    // Another writer has the turn: wait for it, but not for a writer that
    // hangs. A lock file being deleted refuses access for a moment; a folder
    // that allows no new file refuses it for good.
    constexpr ULONGLONG patienceMs = 30000;
    constexpr int deniedTries = 100;
    int denied = 0;
    for (const ULONGLONG start = ::GetTickCount64(); ::GetTickCount64() - start < patienceMs;) {
        Handle lock(::CreateFileW(lockName.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                  nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (lock.isOpen())
            return lock;
        const DWORD error = ::GetLastError();
        if (error != ERROR_SHARING_VIOLATION &&
            (error != ERROR_ACCESS_DENIED || ++denied > deniedTries))
            break;
        ::Sleep(1);
    }
    return Handle();
}

// What tells one state of the file from another: a file replaced meanwhile
// has another identity, one written in place another size or time.
struct Identity {
    DWORD volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::uint64_t written = 0;

    bool operator==(const Identity&) const = default;
};

Identity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, sizeOf(info),
            (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                info.ftLastWriteTime.dwLowDateTime};
}

// The attributes a draft takes from the file it replaces; the read-only one
// never comes this far.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The name only needs to differ from other writers' drafts, not to be secret.
std::wstring randomDraftName(const std::wstring& folder, const std::wstring& fileName) {
    static std::mt19937_64 random = [] {
        LARGE_INTEGER counter{};
        ::QueryPerformanceCounter(&counter);
        return std::mt19937_64(static_cast<std::uint64_t>(counter.QuadPart) ^
                               (std::uint64_t{::GetCurrentProcessId()} << 32));
    }();
    constexpr std::wstring_view letters =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring name = folder + L'\\' + draftPrefix(fileName);
    for (std::size_t at = 0; at < draftSuffixLength; ++at)
        name += letters[random() % letters.size()];
    return name;
}

// The new content in a new file beside the old one, flushed to the disk. Its
// name, or nothing when it could not be made whole (and then it is gone).
std::optional<std::wstring> writeDraft(const std::wstring& path, std::string_view bytes,
                                       DWORD attributes) {
    for (int tries = 0; tries < 100; ++tries) {
        std::wstring name = randomDraftName(folderOf(path), nameOf(path));
        Handle draft(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes, nullptr));
        if (!draft.isOpen()) {
            if (::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return std::nullopt;
        }
        const bool whole = writeAll(draft.get(), bytes) && ::FlushFileBuffers(draft.get());
        draft = Handle();
        if (whole)
            return name;
        ::DeleteFileW(name.c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// The file as it was read, under the writers' turn.
struct LockedFile::State {
    std::wstring path; // the file itself, through any link
    Handle turn;
    std::optional<Identity> identity; // nothing when there was no file
    DWORD attributes = 0;
    std::optional<std::string> contents;
};

namespace {

std::unique_ptr<LockedFile::State> readUnderTurn(std::wstring path, Handle turn) {
    auto state = std::make_unique<LockedFile::State>();
    state->path = std::move(path);
    state->turn = std::move(turn);
    const Handle file = openForReading(state->path);
    if (!file.isOpen())
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? std::move(state) : nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!isRegularFile(file.get(), info))
        return nullptr;
    state->contents = readAll(file.get(), sizeOf(info));
    if (!state->contents)
        return nullptr;
    state->identity = identityOf(info);
    state->attributes = info.dwFileAttributes;
    return state;
}

// A program that does not take turns (an editor, the file manager itself)
// may have replaced or written the file since it was read; its change would
// be lost by putting ours in place.
bool changedSinceRead(const LockedFile::State& state) {
    const Handle file = openForAsking(state.path);
    if (!file.isOpen())
        return state.identity || ::GetLastError() != ERROR_FILE_NOT_FOUND;
    BY_HANDLE_FILE_INFORMATION info{};
    return !state.identity || !::GetFileInformationByHandle(file.get(), &info) ||
           identityOf(info) != *state.identity;
}

} // namespace

std::optional<std::string> readFile(const std::string& fileName) {
    const auto name = wideNameOf(fileName);
    const Handle file = name ? openForReading(*name) : Handle();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.isOpen() || !isRegularFile(file.get(), info))
        return std::nullopt;
    return readAll(file.get(), sizeOf(info));
}

std::optional<LockedFile> LockedFile::open(const std::string& fileName) {
    const auto name = wideNameOf(fileName);
    auto path = name ? finalPathOf(*name) : std::nullopt;
    if (!path)
        return std::nullopt;
    Handle turn = takeTurn(*path);
    auto state = turn.isOpen() ? readUnderTurn(std::move(*path), std::move(turn)) : nullptr;
    if (!state)
        return std::nullopt;
    return LockedFile(std::move(state));
}

LockedFile::LockedFile(std::unique_ptr<State> state)
    : state_(std::move(state)) {}
LockedFile::LockedFile(LockedFile&&) noexcept = default;
LockedFile& LockedFile::operator=(LockedFile&&) noexcept = default;
LockedFile::~LockedFile() = default;

const std::optional<std::string>& LockedFile::contents() const {
    return state_->contents;
}

Replaced LockedFile::replace(std::string_view bytes) {
    const State& state = *state_;
    // Wine lets an administrator replace a read-only file; Windows would not.
    if (state.identity && (state.attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Replaced::Failed;
    removeStaleDrafts(folderOf(state.path), nameOf(state.path));
    const auto draft = writeDraft(state.path, bytes, state.attributes & keptAttributes);
    if (!draft)
        return Replaced::Failed;
    if (changedSinceRead(state)) {
        ::DeleteFileW(draft->c_str());
        return Replaced::Raced;
    }
    // A new file must not replace one that another program made meanwhile.
    const DWORD how = MOVEFILE_WRITE_THROUGH | (state.identity ? MOVEFILE_REPLACE_EXISTING : 0);
    if (::MoveFileExW(draft->c_str(), state.path.c_str(), how))
        return Replaced::Done;
    const DWORD error = ::GetLastError();
    ::DeleteFileW(draft->c_str());
    const bool madeMeanwhile =
        !state.identity && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS);
    return madeMeanwhile ? Replaced::Raced : Replaced::Failed;
}

} // namespace sys
