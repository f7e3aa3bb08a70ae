#include "WinePrefix.h"

#include "Folders.h"
#include "Paths.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>

namespace wine {
namespace {

std::optional<std::string> resolved(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::optional<std::string>(real.get()) : std::nullopt;
}

using paths::childPath;
using paths::parentFolder;
using sys::isFolder;

// The nearest existing folder at or above `path`, resolved.
std::optional<std::string> nearestResolvedFolder(std::string path) {
    for (;;) {
        if (isFolder(path))
            return resolved(path);
        if (path == "/" || path.empty())
            return std::nullopt;
        path = parentFolder(path);
    }
}

} // namespace

std::optional<std::string> prefixOf(const std::string& file) {
    auto folder = nearestResolvedFolder(parentFolder(file));
    for (; folder; folder = *folder == "/" ? std::nullopt : std::optional(parentFolder(*folder)))
        if (isFolder(childPath(*folder, "dosdevices")))
            return folder;
    return std::nullopt;
}

std::optional<std::string> userPrefix() {
    const auto configured = sys::environmentVariable("WINEPREFIX");
    const std::string prefix =
        configured && !configured->empty() ? *configured : childPath(sys::homeFolder(), ".wine");
    if (!isFolder(childPath(prefix, "dosdevices")))
        return std::nullopt;
    return resolved(prefix);
}

std::vector<Drive> drivesOf(const std::string& prefix) {
    const std::string devices = childPath(prefix, "dosdevices");
    std::vector<Drive> drives;
    for (const std::string& name : sys::entryNames(devices).value_or(std::vector<std::string>())) {
        const auto letter = static_cast<unsigned char>(name[0]);
        // "c:" is a drive; "c::" is the raw device under it, and not for files.
        if (name.size() != 2 || name[1] != ':' || !std::isalpha(letter))
            continue;
        // realpath follows the link, a relative one from dosdevices/ itself.
        if (auto target = resolved(childPath(devices, name)); target && isFolder(*target))
            drives.push_back({static_cast<char>(std::tolower(letter)), *target});
    }
    std::ranges::sort(drives, {}, &Drive::letter);
    return drives;
}

std::optional<std::string> windowsPathOf(const std::string& file,
                                         const std::vector<Drive>& drives) {
    // The folder is resolved, the name kept: Wine follows a link to a file itself.
    const auto folder = resolved(parentFolder(file));
    if (!folder)
        return std::nullopt;
    const std::string path = childPath(*folder, paths::nameOf(file));
    const Drive* best = nullptr;
    for (const Drive& drive : drives)
        if (paths::holdsPath(drive.target, path) &&
            (!best || drive.target.size() > best->target.size()))
            best = &drive;
    if (!best)
        return std::nullopt;
    std::string rest = best->target == "/" ? path.substr(1) : path.substr(best->target.size() + 1);
    std::ranges::replace(rest, '/', '\\');
    const auto letter = static_cast<char>(std::toupper(static_cast<unsigned char>(best->letter)));
    return std::string{letter, ':', '\\'} + rest;
}

} // namespace wine
