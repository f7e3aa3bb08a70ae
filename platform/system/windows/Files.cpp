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
#include <span>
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

// What the layer asks of an open file. GetFileInformationByHandle would tell
// the file's index too, but asks for the volume's serial number on the way,
// which costs Wine a look through the mount table on every call.
struct Facts {
    DWORD attributes = 0;
    std::uint64_t size = 0;
    LONGLONG created = 0;
    LONGLONG written = 0;
    LONGLONG changed = 0;

    // What tells one state of a file from another: a file put in its place
    // was made, and written, at another moment; one written in place has
    // another size, or another time of writing.
    bool sameState(const Facts& other) const {
        return size == other.size && created == other.created && written == other.written &&
               changed == other.changed;
    }
};

std::optional<Facts> factsOf(HANDLE file) {
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard))
        return std::nullopt;
    return Facts{basic.FileAttributes, static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
                 basic.CreationTime.QuadPart, basic.LastWriteTime.QuadPart,
                 basic.ChangeTime.QuadPart};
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
// writer notices such growth by the changed size and starts again.
std::optional<std::string> readAll(HANDLE file, std::uint64_t sizeWhenOpened) {
    constexpr std::uint64_t growthAllowance = 1u << 20;
    const auto limit = static_cast<std::size_t>(sizeWhenOpened + growthAllowance);
    // One byte more than expected, to see the end without another call.
    std::string bytes(static_cast<std::size_t>(sizeWhenOpened) + 1, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == bytes.size())
            bytes.resize(std::min(2 * bytes.size(), limit));
        const auto wanted =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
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
    if (!regularFileFacts(file.get()))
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

// Beside the file, the writer whose turn it is puts the new content in the
// draft ".<file name>.tolvane-draft", and the turn among writers is the lock
// file ".<file name>.tolvane-lock": names no user would give a file. Only
// the writer with the turn touches the draft, so a draft that a killed
// writer left is simply replaced by the next writer's, and leaves with it.
std::wstring besideTheFile(const std::wstring& path, const wchar_t* use) {
    return folderOf(path) + L"\\." + nameOf(path) + L".tolvane-" + use;
}

// The turn among the writers of a file: its lock file, open to one writer at
// a time (it shares it with no one) and deleted by the system when that
// writer's handle closes, also when the writer is killed. Locking a range of
// the file itself would not do: a file that another handle holds open cannot
// be replaced on every Windows, and the lock would go with the old file.
Handle takeTurn(const std::wstring& path) {
    const std::wstring lockName = besideTheFile(path, L"lock");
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

// The attributes a draft takes from the file it replaces; the read-only one
// never comes this far.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The new content in the draft beside the file, flushed to the disk. The
// draft's name, or nothing when it could not be made whole (and then it is
// gone).
std::optional<std::wstring> writeDraft(const std::wstring& path,
                                       std::span<const std::string_view> pieces, DWORD attributes) {
    std::wstring name = besideTheFile(path, L"draft");
    // A killed writer's draft; made new, not overwritten, as overwriting needs
    // the attributes it happens to have.
    ::DeleteFileW(name.c_str());
    Handle draft(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes, nullptr));
    if (!draft.isOpen())
        return std::nullopt;
    const bool whole = writeAll(draft.get(), pieces) && ::FlushFileBuffers(draft.get());
    draft = Handle();
    if (whole)
        return name;
    ::DeleteFileW(name.c_str());
    return std::nullopt;
}

} // namespace

// The file as it was read, under the writers' turn.
struct LockedFile::State {
    std::wstring path; // the file itself, through any link
    Handle turn;
    std::optional<Facts> read; // the file as it was read; nothing when there was none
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
    state->read = regularFileFacts(file.get());
    state->contents = state->read ? readAll(file.get(), state->read->size) : std::nullopt;
    return state->contents ? std::move(state) : nullptr;
}

// A program that does not take turns (an editor, the file manager itself)
// may have replaced or written the file since it was read; its change would
// be lost by putting ours in place.
bool changedSinceRead(const LockedFile::State& state) {
    const Handle file = openForAsking(state.path);
    if (!file.isOpen())
        return state.read || ::GetLastError() != ERROR_FILE_NOT_FOUND;
    const auto now = factsOf(file.get());
    return !state.read || !now || !now->sameState(*state.read);
}

// Moves the draft over the file; the system's error when it would not.
// A file that any program holds open, even one that lets others delete it,
// cannot be replaced: the system refuses access. Readers (the file manager, a
// virus scanner, another writer finding the file before its turn) hold it
// for a moment only, so the move is tried again for a little while.
DWORD moveOver(const std::wstring& draft, const std::wstring& path, DWORD how) {
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(draft.c_str(), path.c_str(), how))
            return ERROR_SUCCESS;
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 60)
            return error;
        ::Sleep(attempt < 10 ? 1 : 20);
    }
}

} // namespace

std::optional<std::string> readFile(const std::string& fileName) {
    const auto name = wideNameOf(fileName);
    const Handle file = name ? openForReading(*name) : Handle();
    const auto facts = file.isOpen() ? regularFileFacts(file.get()) : std::nullopt;
    return facts ? readAll(file.get(), facts->size) : std::nullopt;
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

Replaced LockedFile::replace(std::span<const std::string_view> pieces) {
    const State& state = *state_;
    // Wine lets an administrator replace a read-only file; Windows would not.
    const DWORD attributes = state.read ? state.read->attributes : 0;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Replaced::Failed;
    const auto draft = writeDraft(state.path, pieces, attributes & keptAttributes);
    if (!draft)
        return Replaced::Failed;
    if (changedSinceRead(state)) {
        ::DeleteFileW(draft->c_str());
        return Replaced::Raced;
    }
    // A new file must not replace one that another program made meanwhile.
    const DWORD how = MOVEFILE_WRITE_THROUGH | (state.read ? MOVEFILE_REPLACE_EXISTING : 0);
    const DWORD error = moveOver(*draft, state.path, how);
    if (error == ERROR_SUCCESS)
        return Replaced::Done;
    ::DeleteFileW(draft->c_str());
    const bool madeMeanwhile =
        !state.read && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS);
    return madeMeanwhile ? Replaced::Raced : Replaced::Failed;
}

} // namespace sys
