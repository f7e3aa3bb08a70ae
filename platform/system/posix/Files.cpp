// The file half of the system layer on POSIX: whole-file reads, and
// rewrites through a new file renamed over the old one (in place for a file
// with other names), with writers taking turns under an advisory lock.

#include "System.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <variant>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {
namespace {

using Pieces = std::span<const std::string_view>;

// A file descriptor that is closed on every way out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

Descriptor openForReading(const std::string& path) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    return Descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
}

// A regular file, checked on the open descriptor: the name may have been
// given to a FIFO or a device since it was looked at, and reading one of
// those could wait or never end.
bool isRegularFile(int fd, struct stat& info) {
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Reads to the end of the file, straight into a string of the size the file
// had when it was opened, but stops once well past that size: a program that
// keeps appending to it would otherwise keep the reader busy for ever. A
// writer notices such growth by the changed size and starts again. The size
// is at most `largestIniFile`, so no sum here comes near the end of a size_t.
std::optional<std::string> readAll(int fd, off_t sizeWhenOpened) {
    constexpr std::size_t growthAllowance = 1u << 20;
    const std::size_t limit = static_cast<std::size_t>(sizeWhenOpened) + growthAllowance;
    // One byte more than expected, to see the end without growing the string.
    std::string bytes(static_cast<std::size_t>(sizeWhenOpened) + 1, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == bytes.size())
            bytes.resize(std::min(2 * bytes.size(), limit));
        const ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (count == 0)
            break;
        if (count < 0 && errno != EINTR)
            return std::nullopt;
        if (count > 0)
            filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
}

bool writeAll(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
        offset += count;
    }
    return true;
}

// Writes the pieces one after the other from the start of the file.
bool writeAll(int fd, Pieces pieces) {
    off_t offset = 0;
    for (const std::string_view piece : pieces) {
        if (!writeAll(fd, piece, offset))
            return false;
        offset += static_cast<off_t>(piece.size());
    }
    return true;
}

std::size_t sizeOf(Pieces pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    return size;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// What an error of the system means to a user who wanted the file changed.
Failure failureOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return Failure::NoPermission;
    case EROFS:
        return Failure::ReadOnlyDisk;
    case ENOENT:
    case ENOTDIR:
        return Failure::MissingFolder;
    case EISDIR:
        return Failure::NotAFile;
    case ENAMETOOLONG:
        return Failure::BadName;
    case ENOSPC:
    case EDQUOT:
        return Failure::DiskFull;
    case ETXTBSY:
        return Failure::InUse;
    case EWOULDBLOCK:
        return Failure::Busy;
    default:
        return Failure::Other;
    }
}

// The file that a name finally leads to, through any chain of symbolic links,
// so that a link stays a link and its target gets the new content.
std::optional<std::string> linkTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : folderOf(path) + '/' + target;
    }
    errno = ELOOP;
    return std::nullopt; // a loop of links
}

} // namespace

// The present state of a file about to be rewritten, with an exclusive
// advisory lock held on it so that two writers never both start from the
// same old content and lose one of the updates.
struct LockedFile::State {
    std::string path; // the file itself, no link
    Descriptor lock{-1};
    std::optional<struct stat> info; // empty when there is no file yet
    std::optional<std::string> contents;
};

namespace {

using Existing = LockedFile::State;

// Another writer has the turn: wait for it, but a few seconds at most. The
// user waits on the window meanwhile, and a writer that keeps the turn for
// longer has stopped or hung; the user is told so instead.
bool lockExclusively(int fd) {
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    for (auto pause = 1ms;; pause = std::min(2 * pause, 10ms)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= giveUp) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

using Opening = LockedFile::Opening;

Opening failed(Failure failure) {
    return Opening{std::nullopt, failure};
}

std::unique_ptr<Existing> noFileYet(const std::string& path) {
    return std::make_unique<Existing>(Existing{path, Descriptor(-1), {}, {}});
}

// The file, locked and read; or why not.
std::variant<std::unique_ptr<Existing>, Failure> lockAndRead(const std::string& path) {
    // Each new round means another writer replaced the file meanwhile; a
    // bound keeps a program that replaces it without end from holding us here.
    for (int round = 0; round < 1000; ++round) {
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0) {
            if (errno != ENOENT)
                return failureOf(errno);
            return noFileYet(path);
        }
        // Devices, FIFOs and folders are not INI files; opening some of them would block.
        if (!S_ISREG(named.st_mode))
            return Failure::NotAFile;
        if (static_cast<std::uint64_t>(named.st_size) > largestIniFile)
            return Failure::TooLarge;
        Descriptor fd = openForReading(path);
        struct stat locked {};
        if (!fd.isOpen() || !lockExclusively(fd.get()))
            return failureOf(errno);
        if (!isRegularFile(fd.get(), locked))
            return Failure::NotAFile;
        if (::stat(path.c_str(), &named) != 0 || !sameFile(named, locked))
            continue;
        if (static_cast<std::uint64_t>(locked.st_size) > largestIniFile)
            return Failure::TooLarge;
        auto bytes = readAll(fd.get(), locked.st_size);
        if (!bytes)
            return failureOf(errno);
        return std::make_unique<Existing>(Existing{path, std::move(fd), locked, std::move(bytes)});
    }
    return Failure::ChangedMeanwhile;
}

// A program that writes the file without taking the lock (an editor, a
// logger appending to it) may have changed it since it was read, in place
// or by putting another file, or none, under its name: its change would be
// lost by putting our content in place.
bool changedSinceRead(const Existing& existing) {
    struct stat now {};
    struct stat named {};
    const struct stat& then = *existing.info;
    return ::fstat(existing.lock.get(), &now) != 0 || now.st_size != then.st_size ||
           now.st_mtim.tv_sec != then.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != then.st_mtim.tv_nsec ||
           ::stat(existing.path.c_str(), &named) != 0 || !sameFile(named, then);
}

mode_t modeForNewFile() {
    // umask can only be read by setting it; the program has one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const std::string& folder) {
    // Makes the rename itself durable. Best effort: the new content is already
    // in place, and a folder that cannot be opened for reading cannot be synced.
    // The turn's descriptor keeps the old file, and its blocks, until after
    // this: a file system that discards freed blocks at once could otherwise
    // lose power with the old name still on the disk and its blocks given back.
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        ::fsync(fd.get());
}

// A draft, the new content's file beside the old one, is named
// ".<file name>.tolvane-XXXXXX" with six letters or digits in place of the
// X's: a name no user would give a file, as stale drafts are removed by name.
constexpr std::size_t draftSuffixLength = 6;

std::string draftPrefix(const std::string& fileName) {
    return "." + fileName + ".tolvane-";
}

bool isDraftOf(std::string_view entry, const std::string& fileName) {
    const std::string prefix = draftPrefix(fileName);
    if (!entry.starts_with(prefix) || entry.size() != prefix.size() + draftSuffixLength)
        return false;
    entry.remove_prefix(prefix.size());
    return std::ranges::all_of(entry, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string randomDraftName(const std::string& folder, const std::string& fileName) {
    constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t seed = 0;
    // The name needs only to differ from other writers' drafts, not to be secret.
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
        seed = static_cast<std::uint64_t>(
                   std::chrono::steady_clock::now().time_since_epoch().count()) ^
               static_cast<std::uint64_t>(::getpid());
    std::mt19937_64 random(seed);
    std::string name = folder + '/' + draftPrefix(fileName);
    for (std::size_t at = 0; at < draftSuffixLength; ++at)
        name += letters[random() % letters.size()];
    return name;
}

// A writer killed after naming its draft and before renaming it leaves the
// draft behind. The next writer holds the file's lock, so no other writer of
// this file is between those two steps, and every draft of its own is stale.
void removeStaleDrafts(const std::string& folder, const std::string& fileName) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat info {};
        if (isDraftOf(entry->d_name, fileName) &&
            ::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
}

// The new content's file. Where the file system allows, it has no name until
// it is complete, so a writer killed while writing it leaves nothing behind.
struct Draft {
    Descriptor fd{-1};
    std::string name; // empty while it has none
};

// Linking a file by its descriptor alone needs a privilege; an unprivileged
// writer links it through /proc, so only where /proc is there to use.
bool canNameUnnamedFiles() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

std::optional<Draft> openDraft(const std::string& folder, const std::string& fileName) {
    if (canNameUnnamedFiles()) {
        Descriptor unnamed(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (unnamed.isOpen())
            return Draft{std::move(unnamed), {}};
        // Any other error says the file system or the kernel cannot make unnamed files.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return std::nullopt;
    }
    std::string name = folder + '/' + draftPrefix(fileName) + std::string(draftSuffixLength, 'X');
    Descriptor named(::mkostemp(name.data(), O_CLOEXEC));
    if (!named.isOpen())
        return std::nullopt;
    return Draft{std::move(named), std::move(name)};
}

// Gives an unnamed file the name `path`, failing with EEXIST if the name is taken.
bool linkUnnamed(const Descriptor& fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool nameDraft(Draft& draft, const std::string& folder, const std::string& fileName) {
    for (int tries = 0; draft.name.empty() && tries < 100; ++tries) {
        std::string name = randomDraftName(folder, fileName);
        if (linkUnnamed(draft.fd, name))
            draft.name = std::move(name);
        else if (errno != EEXIST)
            return false;
    }
    return !draft.name.empty();
}

void discard(const Draft& draft) {
    if (!draft.name.empty())
        ::unlink(draft.name.c_str());
}

// The old file's permissions, and its owner where we may give it; otherwise
// the new file belongs to whoever writes it, as a new file would.
bool fillDraft(const Draft& draft, Pieces pieces, const std::optional<struct stat>& old) {
    const mode_t mode = old ? old->st_mode & 07777 : modeForNewFile();
    if (old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        ::fchown(draft.fd.get(), old->st_uid, old->st_gid) != 0) {
        // Not permitted: only root or a member of the file's group may.
    }
    // fsync reports any deferred write error; closing after it has none left to report.
    return writeAll(draft.fd.get(), pieces) && ::fchmod(draft.fd.get(), mode) == 0 &&
           ::fsync(draft.fd.get()) == 0;
}

// Nothing when the new content is in place; else why not, the file as it was.
using Outcome = std::optional<Failure>;

Outcome putInPlace(Draft& draft, const std::string& path, const Existing& existing) {
    const std::string folder = folderOf(path);
    if (draft.name.empty() && !nameDraft(draft, folder, nameOf(path)))
        return failureOf(errno);
    if (changedSinceRead(existing))
        return Failure::ChangedMeanwhile;
    if (::rename(draft.name.c_str(), path.c_str()) != 0)
        return failureOf(errno);
    return std::nullopt;
}

// A new file must not replace one that another writer made meanwhile, so it
// takes its name only if the name is free.
Outcome putNew(const Draft& draft, const std::string& path) {
    if (draft.name.empty()) {
        if (linkUnnamed(draft.fd, path))
            return std::nullopt;
        return errno == EEXIST ? Failure::ChangedMeanwhile : failureOf(errno);
    }
    if (::renameat2(AT_FDCWD, draft.name.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    if (errno == EINVAL) { // a file system that cannot refuse; no better way is left
        if (::rename(draft.name.c_str(), path.c_str()) != 0)
            return failureOf(errno);
        return std::nullopt;
    }
    // The draft may also have been taken for a stale one by a writer of the
    // file that appeared meanwhile.
    const int error = errno;
    struct stat info {};
    if (error == EEXIST || ::stat(path.c_str(), &info) == 0)
        return Failure::ChangedMeanwhile;
    return failureOf(error);
}

// The atomic way: the new content goes to a new file beside the old one,
// reaches the disk, and then takes the old one's name.
Outcome replaceThroughDraft(Draft& draft, const std::string& path, Pieces pieces,
                            const Existing& existing) {
    const Outcome outcome = !fillDraft(draft, pieces, existing.info) ? failureOf(errno)
                            : existing.info ? putInPlace(draft, path, existing)
                                            : putNew(draft, path);
    if (!outcome)
        syncFolder(folderOf(path));
    else
        discard(draft);
    return outcome;
}

// For a writable file in a folder where no new file may be made, or with
// other names (hard links) that a replacement would leave with the old
// content. Space is claimed first, so a full disk fails before the first
// byte changes; no kill can be made safe against the rewrite itself.
Outcome rewriteInPlace(const std::string& path, Pieces pieces, const Existing& existing) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat opened {};
    if (!fd.isOpen())
        return failureOf(errno);
    if (!isRegularFile(fd.get(), opened) || !sameFile(opened, *existing.info))
        return Failure::ChangedMeanwhile;
    if (changedSinceRead(existing))
        return Failure::ChangedMeanwhile;
    const auto size = static_cast<off_t>(sizeOf(pieces));
    if (size > 0 && ::fallocate(fd.get(), 0, 0, size) != 0 && errno != EOPNOTSUPP)
        return failureOf(errno);
    const bool written =
        writeAll(fd.get(), pieces) && ::ftruncate(fd.get(), size) == 0 && ::fsync(fd.get()) == 0;
    if (!written)
        return failureOf(errno);
    return std::nullopt;
}

Outcome replaceContents(const std::string& path, Pieces pieces, const Existing& existing) {
    if (existing.info) {
        // A file that grants no one write permission is write-protected for
        // root too, as a read-only file is for an administrator on Windows.
        if ((existing.info->st_mode & 0222) == 0)
            return Failure::ReadOnly;
        // Renaming over a file needs no permission on the file itself; a
        // write-protected file must stay protected all the same.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return failureOf(errno);
        // Every other name of the file must show the new content too.
        if (existing.info->st_nlink > 1)
            return rewriteInPlace(path, pieces, existing);
        removeStaleDrafts(folderOf(path), nameOf(path));
    }
    auto draft = openDraft(folderOf(path), nameOf(path));
    if (draft)
        return replaceThroughDraft(*draft, path, pieces, existing);
    // A folder that allows no new file: a writable file in it is rewritten in place.
    const int error = errno;
    if ((error == EACCES || error == EPERM) && existing.info)
        return rewriteInPlace(path, pieces, existing);
    return failureOf(error);
}

} // namespace

std::optional<std::string> readFile(const std::string& fileName) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const Descriptor fd = openForReading(fileName);
    if (!fd.isOpen() || !isRegularFile(fd.get(), info) ||
        static_cast<std::uint64_t>(info.st_size) > largestIniFile)
        return std::nullopt;
    return readAll(fd.get(), info.st_size);
}

LockedFile::Opening LockedFile::open(const std::string& fileName) {
    const auto target = linkTarget(fileName);
    if (!target)
        return failed(failureOf(errno));
    auto state = lockAndRead(*target);
    if (const Failure* failure = std::get_if<Failure>(&state))
        return failed(*failure);
    return Opening{LockedFile(std::move(std::get<std::unique_ptr<State>>(state))), {}};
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
    return replaceContents(state_->path, pieces, *state_);
}

} // namespace sys
