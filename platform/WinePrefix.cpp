/*
 * Works out which Wine prefix a file belongs to and what Windows path names it there. A folder
 * counts as a prefix when it holds a "dosdevices" folder, which is found either by climbing from a
 * file or from the environment. The drives read from that folder are then matched against a file's
 * resolved folder. Prefixes, drive targets and file folders all go through realpath, so paths can
 * be compared as plain text.
 */
#include "WinePrefix.h"

#include "FileNames.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace wine {
namespace {

// With a null buffer realpath allocates its result, hence the free. It fails when a part of the
// path is missing, which gives nullopt.
std::optional<std::string> resolved(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::optional<std::string>(real.get()) : std::nullopt;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// `folder` is a leading part of `path` by whole names: "/a/b" leads "/a/b/c", not "/a/bc".
bool leads(const std::string& folder, const std::string& path) {
    // The root already ends in its slash, so the test below would look at the character after it
    // and refuse "/a".
    if (folder == "/")
        return path.starts_with('/');
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// The nearest existing folder at or above `path`, resolved.
std::optional<std::string> nearestResolvedFolder(std::string path) {
    for (;;) {
        if (isFolder(path))
            return resolved(path);
        if (path == "/" || path.empty())
            return std::nullopt;
        path = filenames::parentFolder(path);
    }
}

} // namespace

// Neither the file nor its folder has to exist yet. The climb starts at the nearest real folder
// and tries "/" last, so the innermost prefix wins.
std::optional<std::string> prefixOf(const std::string& file) {
    auto folder = nearestResolvedFolder(filenames::parentFolder(file));
    for (; folder;
         folder = *folder == "/" ? std::nullopt : std::optional(filenames::parentFolder(*folder)))
        if (isFolder(*folder + "/dosdevices"))
            return folder;
    return std::nullopt;
}

std::optional<std::string> userPrefix() {
    const char* configured = std::getenv("WINEPREFIX");
    const char* home = std::getenv("HOME");
    // An empty variable counts as unset. A WINEPREFIX that names no prefix gives nullopt, without
    // falling back to ~/.wine.
    const std::string prefix = configured && *configured ? configured
                               : home && *home           ? std::string(home) + "/.wine"
                                                         : std::string();
    if (prefix.empty() || !isFolder(prefix + "/dosdevices"))
        return std::nullopt;
    return resolved(prefix);
}

std::vector<Drive> drivesOf(const std::string& prefix) {
    const std::string devices = prefix + "/dosdevices";
    std::vector<Drive> drives;
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir(devices.c_str()));
    if (!folder)
        return drives;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string name = entry->d_name;
        const auto letter = static_cast<unsigned char>(name[0]);
        // "c:" is a drive; "c::" is the raw device under it, and not for files.
        if (name.size() != 2 || name[1] != ':' || !std::isalpha(letter))
            continue;
        // realpath follows the link, a relative one from dosdevices/ itself.
        if (auto target = resolved(devices + '/' + name); target && isFolder(*target))
            drives.push_back({static_cast<char>(std::tolower(letter)), *target});
    }
    // readdir gives no set order; sorting by letter makes the choice among drives with equal
    // targets repeatable.
    std::ranges::sort(drives, {}, &Drive::letter);
    return drives;
}

std::optional<std::string> windowsPathOf(const std::string& file,
                                         const std::vector<Drive>& drives) {
    // The folder is resolved, the name kept: Wine follows a link to a file itself.
    const auto folder = resolved(filenames::parentFolder(file));
    if (!folder)
        return std::nullopt;
    const std::string path = (*folder == "/" ? "" : *folder) + file.substr(file.rfind('/'));
    const Drive* best = nullptr;
    // The longest target wins: with C: at "/p/drive_c" and Z: at "/", "/p/drive_c/a/b.ini" becomes
    // "C:\a\b.ini", not "Z:\p\drive_c\a\b.ini". On equal lengths the earlier drive stays.
    for (const Drive& drive : drives)
        if (leads(drive.target, path) && (!best || drive.target.size() > best->target.size()))
            best = &drive;
    if (!best)
        return std::nullopt;
    std::string rest = best->target == "/" ? path.substr(1) : path.substr(best->target.size() + 1);
    std::ranges::replace(rest, '/', '\\');
    const auto letter = static_cast<char>(std::toupper(static_cast<unsigned char>(best->letter)));
    return std::string{letter, ':', '\\'} + rest;
}

} // namespace wine
