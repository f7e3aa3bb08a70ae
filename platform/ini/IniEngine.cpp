#include "IniEngine.h"

#include "IniText.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ini {
namespace {

// A file descriptor that is closed on every way out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

    // Closing can report a deferred write error, so a writer asks for it.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

Descriptor openForReading(const std::string& path) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    return Descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
}

std::optional<std::string> readAll(int fd) {
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count == 0)
            return bytes;
        if (count < 0 && errno != EINTR)
            return std::nullopt;
        if (count > 0)
            bytes.append(chunk, static_cast<std::size_t>(count));
    }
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

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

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
    return std::nullopt; // a loop of links
}

// The present state of a file about to be rewritten, with an exclusive
// advisory lock held on it so that two writers never both start from the
// same old content and lose one of the updates.
struct Existing {
    Descriptor lock{-1};
    std::optional<struct stat> info; // empty when there is no file yet
    std::string bytes;
};

std::optional<Existing> lockAndRead(const std::string& path) {
    for (;;) {
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0)
            return errno == ENOENT ? std::optional<Existing>(Existing{}) : std::nullopt;
        // Devices, FIFOs and folders are not INI files; opening some of them would block.
        if (!S_ISREG(named.st_mode))
            return std::nullopt;
        Descriptor fd = openForReading(path);
        if (!fd.isOpen() || ::flock(fd.get(), LOCK_EX) != 0)
            return std::nullopt;
        struct stat locked {};
        if (::fstat(fd.get(), &locked) != 0)
            return std::nullopt;
        // Another writer may have replaced the file while we waited for the lock.
        if (::stat(path.c_str(), &named) != 0 || named.st_ino != locked.st_ino ||
            named.st_dev != locked.st_dev)
            continue;
        auto bytes = readAll(fd.get());
        if (!bytes)
            return std::nullopt;
        return Existing{std::move(fd), locked, std::move(*bytes)};
    }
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
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        ::fsync(fd.get());
}

// The atomic way: the new content goes to a new file beside the old one,
// reaches the disk, and is then renamed over the old one.
enum class Replaced { Done, Failed, FolderClosed };

Replaced replaceThroughNewFile(const std::string& path, std::string_view bytes,
                               const std::optional<struct stat>& old) {
    const std::string folder = folderOf(path);
    std::string temporary = folder + "/." + nameOf(path) + ".XXXXXX";
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.isOpen())
        return errno == EACCES || errno == EPERM ? Replaced::FolderClosed : Replaced::Failed;

    const mode_t mode = old ? old->st_mode & 07777 : modeForNewFile();
    // Keeping the owner only works for root or for a group of one's own;
    // otherwise the new file belongs to whoever writes it, as a new file would.
    if (old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
        // Not permitted: the new file stays with its writer's owner and group.
    }
    const bool written = writeAll(fd.get(), bytes, 0) && ::fchmod(fd.get(), mode) == 0 &&
                         ::fsync(fd.get()) == 0 && fd.close() &&
                         ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written) {
        ::unlink(temporary.c_str());
        return Replaced::Failed;
    }
    syncFolder(folder);
    return Replaced::Done;
}

// For a writable file in a folder where no new file may be made. Space is
// claimed first, so a full disk fails before the first byte changes.
bool rewriteInPlace(const std::string& path, std::string_view bytes) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.isOpen())
        return false;
    const auto size = static_cast<off_t>(bytes.size());
    if (size > 0 && ::fallocate(fd.get(), 0, 0, size) != 0 && errno != EOPNOTSUPP)
        return false;
    return writeAll(fd.get(), bytes, 0) && ::ftruncate(fd.get(), size) == 0 &&
           ::fsync(fd.get()) == 0 && fd.close();
}

bool replaceContents(const std::string& path, std::string_view bytes,
                     const std::optional<struct stat>& old) {
    // Renaming over a file needs no permission on the file itself; a
    // write-protected file must stay protected all the same.
    if (old && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    switch (replaceThroughNewFile(path, bytes, old)) {
    case Replaced::Done:
        return true;
    case Replaced::FolderClosed:
        return old.has_value() && rewriteInPlace(path, bytes);
    case Replaced::Failed:
        break;
    }
    return false;
}

} // namespace

WriteError::WriteError(const std::string& fileName)
    : std::runtime_error("Unable to write to " + fileName), fileName_(fileName) {}

std::string readString(const std::string& fileName, std::string_view section,
                       std::string_view key, std::string_view defaultValue) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::string(defaultValue);
    const Descriptor fd = openForReading(fileName);
    const auto bytes = fd.isOpen() ? readAll(fd.get()) : std::nullopt;
    if (!bytes || isUtf16(*bytes))
        return std::string(defaultValue);
    return findValue(*bytes, section, key).value_or(std::string(defaultValue));
}

void writeString(const std::string& fileName, std::string_view section, std::string_view key,
                 std::string_view value) {
    if (!isStorableValue(value) || !isStorableSectionName(section) || !isStorableKeyName(key))
        throw WriteError(fileName);
    const auto target = linkTarget(fileName);
    auto existing = target ? lockAndRead(*target) : std::nullopt;
    if (!existing || isUtf16(existing->bytes))
        throw WriteError(fileName);
    const auto updated = withValue(existing->bytes, section, key, value);
    if (updated && !replaceContents(*target, *updated, existing->info))
        throw WriteError(fileName);
}

} // namespace ini
