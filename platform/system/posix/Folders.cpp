// Folders, the running program and the drives on POSIX, with Linux's
// /proc for the executable and the mount table.

#include "Folders.h"

#include "MountTable.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {
namespace {

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};
using FolderStream = std::unique_ptr<DIR, FolderCloser>;

// The folder that stands for the current directory, and where the program
// has left the current directory meanwhile.
struct Working {
    std::string folder;
    std::string leftAt;
};
std::optional<Working> working;

bool isDotOrDotDot(std::string_view name) {
    return name == "." || name == "..";
}

enum class Kind { folder, file, other };

// The type readdir gives is trusted; only links and entries of unknown type
// cost a stat, and that stat follows the link.
Kind kindOf(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_DIR)
        return Kind::folder;
    if (entry.d_type == DT_REG)
        return Kind::file;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return Kind::other;
    struct stat status {};
    if (::fstatat(folderFd, entry.d_name, &status, 0) != 0)
        return Kind::other;
    if (S_ISDIR(status.st_mode))
        return Kind::folder;
    return S_ISREG(status.st_mode) ? Kind::file : Kind::other;
}

// Calls `take` with each entry but "." and ".."; 0, or the errno of a failed readdir.
template <typename Take> int readEntries(DIR* stream, Take take) {
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (!entry)
            return errno;
        if (!isDotOrDotDot(entry->d_name))
            take(*entry);
    }
}

enum class FoldersToo { no, yes };

// The subfolders of `folder` when asked, and the ordinary files that
// `keepFile` takes, hidden ones left out. Only a link or an entry of unknown
// type costs a stat, and only a file kept a copy of its name.
template <typename KeepFile>
FolderEntries readFolder(const std::string& folder, FoldersToo foldersToo, KeepFile keepFile) {
    FolderEntries entries;
    const FolderStream stream(::opendir(folder.c_str()));
    if (!stream) {
        entries.error = errno;
        return entries;
    }
    // A folder that may be read but not entered lists nothing: its entries
    // could be named, but none of them opened.
    if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0) {
        entries.error = errno;
        return entries;
    }
    const int folderFd = ::dirfd(stream.get());
    entries.error = readEntries(stream.get(), [&](const dirent& entry) {
        const std::string_view name(entry.d_name);
        const Kind kind = kindOf(folderFd, entry);
        if (kind == Kind::folder && foldersToo == FoldersToo::yes)
            entries.folders.emplace_back(name);
        else if (kind == Kind::file && !name.starts_with('.') && keepFile(name))
            entries.files.emplace_back(name);
    });
    if (entries.error != 0) {
        entries.folders.clear();
        entries.files.clear();
    }
    return entries;
}

// What the Windows search does with a pattern of a star and an ending
// ("*.icl"), done here: a name that does not end so, ASCII letter case
// aside, is passed over before the filter is asked. Any other pattern
// passes every name on.
class EndingSearch {
public:
    explicit EndingSearch(std::string_view pattern) {
        if (pattern.starts_with('*') && pattern.find_first_of("*?", 1) == std::string_view::npos)
            ending_ = pattern.substr(1);
    }

    bool mayFind(std::string_view name) const {
        if (name.size() < ending_.size())
            return false;
        const std::string_view end = name.substr(name.size() - ending_.size());
        for (std::size_t i = 0; i < end.size(); ++i)
            if (lower(end[i]) != lower(ending_[i]))
                return false;
        return true;
    }

private:
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    std::string_view ending_;
};

} // namespace

namespace {

bool sameFolder(const std::string& one, const std::string& other) {
    struct stat first {};
    struct stat second {};
    return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

std::string currentDirectory() {
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    // The current directory can vanish under a running program; "/" is always there.
    std::string current = path ? std::string(path.get()) : std::string("/");
    // The shell's name for it, links kept, as the user typed it ("cd ~/link").
    if (const char* shown = std::getenv("PWD");
        shown && shown[0] == '/' && shown != current && sameFolder(shown, current))
        return shown;
    return current;
}

int setCurrentDirectory(const std::string& folder) {
    return ::chdir(folder.c_str()) == 0 ? 0 : errno;
}

std::string workingFolder() {
    const std::string current = currentDirectory();
    // A current directory moved by other means since counts again.
    return working && current == working->leftAt ? working->folder : current;
}

void setWorkingFolder(const std::string& folder) {
    // "/" is always there, and no mount or folder is kept busy by it.
    const std::string leftAt = setCurrentDirectory("/") == 0 ? "/" : currentDirectory();
    working = Working{folder, leftAt};
}

std::string browsedFolderPath(const std::string& folder) {
    const std::string absolute =
        folder.starts_with('/') ? folder : currentDirectory() + "/" + folder;
    std::vector<std::string_view> names;
    const std::string_view path(absolute);
    for (std::size_t start = 0; start < path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    std::string browsed;
    for (const std::string_view name : names)
        browsed.append("/").append(name);
    return browsed.empty() ? std::string("/") : browsed;
}

std::string fullFolderPath(const std::string& folder) {
    const std::unique_ptr<char, decltype(&std::free)> path(::realpath(folder.c_str(), nullptr),
                                                           &std::free);
    return path ? std::string(path.get()) : folder;
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool canCreateFilesIn(const std::string& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

int createFolder(const std::string& folder) {
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

std::string executablePath() {
    // The link's size says nothing about its target's length under /proc:
    // read until the target fits.
    for (std::size_t size = 256;; size *= 2) {
        std::string path(size, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < size) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
    }
}

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir && *user->pw_dir ? user->pw_dir : "/";
}

FolderEntries listFolder(const std::string& folder, const FileNameFilter& keep) {
    return readFolder(folder, FoldersToo::yes,
                      [&keep](std::string_view name) { return keep && keep(name); });
}

FolderEntries listFiles(const std::string& folder, const std::string& pattern,
                        const FileNameFilter& keep) {
    const EndingSearch search(pattern);
    return readFolder(folder, FoldersToo::no, [&](std::string_view name) {
        return search.mayFind(name) && keep(name);
    });
}

std::optional<std::vector<std::string>> entryNames(const std::string& folder) {
    const FolderStream stream(::opendir(folder.c_str()));
    if (!stream)
        return std::nullopt;
    std::vector<std::string> names;
    if (readEntries(stream.get(), [&](const dirent& entry) { names.emplace_back(entry.d_name); }) !=
        0)
        return std::nullopt;
    return names;
}

std::vector<std::string> driveRoots() {
    std::ifstream file("/proc/self/mountinfo", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // No mount point is looked at here: a hung network mount would block the
    // caller. The drive box asks each whether it answers (DriveQuestions.h).
    return posix::mountPointsFromMountInfo(text);
}

} // namespace sys
