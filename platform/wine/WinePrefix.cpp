#include "WinePrefix.h"

#include "AsciiCase.h"
#include "Folders.h"
#include "Paths.h"
#include "System.h"

#include <algorithm>
#include <cctype>
#include <charconv>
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

// The prefix above the folder that holds `file`, by the folder's resolved path.
std::optional<std::string> prefixAbove(const std::string& file) {
    auto folder = nearestResolvedFolder(parentFolder(file));
    for (; folder; folder = *folder == "/" ? std::nullopt : std::optional(parentFolder(*folder)))
        if (isFolder(childPath(*folder, "dosdevices")))
            return folder;
    return std::nullopt;
}

} // namespace

std::optional<std::string> prefixOf(const std::string& file) {
    if (auto prefix = prefixAbove(file))
        return prefix;
    // A link from outside, such as ~/wc-link.ini, to the WINCMD.INI of a
    // prefix: the file manager reads the file it leads to.
    if (const auto real = resolved(file); real && *real != file)
        return prefixAbove(*real);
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

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           equalsIgnoringAsciiCase(text.substr(0, start.size()), start);
}

// The names below the drive that reaches `path` best (its folder is the
// longest leading part of `path`), or none when no drive reaches it.
std::optional<WindowsPath> onDrive(const std::string& path, const std::vector<Drive>& drives) {
    const Drive* best = nullptr;
    for (const Drive& drive : drives)
        if (paths::holdsPath(drive.target, path) &&
            (!best || drive.target.size() > best->target.size()))
            best = &drive;
    if (!best)
        return std::nullopt;
    WindowsPath windowsPath{
        static_cast<char>(std::toupper(static_cast<unsigned char>(best->letter))), {}};
    std::string_view rest = std::string_view(path).substr(best->target.size());
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of('/');
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find('/'), rest.size());
        windowsPath.names.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    return windowsPath;
}

// `path` made absolute, by names alone: "." and empty names dropped, ".."
// taking away the name before it; links are not followed.
std::string absoluteByNames(const std::string& path) {
    const std::string absolute =
        path.starts_with('/') ? path : childPath(sys::currentDirectory(), path);
    std::vector<std::string_view> names;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('/'), rest.size());
        const std::string_view name = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".")
            names.push_back(name);
    }
    std::string result;
    for (const std::string_view name : names)
        (result += '/') += name;
    return result.empty() ? "/" : result;
}

} // namespace

std::string WindowsPath::text() const {
    std::string path{drive, ':', '\\'};
    for (std::size_t i = 0; i < names.size(); ++i)
        (path += i == 0 ? "" : "\\") += names[i];
    return path;
}

std::optional<WindowsPath> windowsPathOf(const std::string& file,
                                         const std::vector<Drive>& drives) {
    // The folder is resolved, the name kept: Wine follows a link to a file itself.
    if (const auto folder = resolved(parentFolder(file)))
        if (auto onResolved = onDrive(childPath(*folder, paths::nameOf(file)), drives))
            return onResolved;
    return onDrive(absoluteByNames(file), drives);
}

bool isWindowsName(std::string_view name) {
    return std::ranges::none_of(name, [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    });
}

std::optional<unsigned> ansiCodePageOf(const std::string& prefix) {
    // system.reg is Wine's own text form of the registry: a key is a line
    // "[Name\\Of\\Key] time", its values lines "\"Name\"=\"data\"" below it.
    const auto registry = sys::readFile(childPath(prefix, "system.reg"));
    if (!registry)
        return std::nullopt;
    constexpr std::string_view key = "[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\CodePage]";
    constexpr std::string_view value = "\"ACP\"=\"";
    bool inKey = false;
    std::string_view rest = *registry;
    // The file runs to megabytes, the key lies deep in it: its line, in the
    // spelling Wine writes, is found at once, and only a key spelt otherwise
    // is looked for line by line.
    constexpr std::string_view wineSpelling =
        "\n[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage]";
    if (const std::size_t at = rest.find(wineSpelling); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.starts_with('['))
            inKey = startsWithIgnoringCase(line, key);
        else if (inKey && startsWithIgnoringCase(line, value)) {
            line.remove_prefix(value.size());
            unsigned codePage = 0;
            const auto [next, error] =
                std::from_chars(line.data(), line.data() + line.size(), codePage);
            const bool closed = next != line.data() + line.size() && *next == '"';
            if (error == std::errc() && next != line.data() && closed && codePage != 0)
                return codePage;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace wine
