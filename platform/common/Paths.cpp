/*
 * Takes paths apart and joins them as plain text, never asking the file system, so "." and ".."
 * stay as they are and a path need not exist. The length of the root decides most cases:
 * parentFolder() never cuts into it, holdsPath() never strips it, and resolvedIn() tells by it how
 * much of a path the folder must supply. No state is kept, and results are new strings.
 */
#include "Paths.h"

#include "AsciiCase.h"

#include <algorithm>

namespace paths {
namespace {

// What ends a folder's part of a path: a separator, or a Windows drive's ":".
std::string_view folderEnds(Style style) {
    return style == Style::windows ? "\\/:" : "/";
}

// The length of the root that starts `path`: "/"; "C:\", "C:" or "\" and
// "\\server\share\" on Windows; 0 for a relative path.
std::size_t rootLength(std::string_view path, Style style) {
    if (style == Style::posix)
        return path.starts_with('/') ? 1 : 0;
    const bool drive = path.size() >= 2 && path[1] == ':';
    // Tested before the separators: "C:\x" has a root of 3, while "C:x" has one of 2, as it is
    // relative to that drive.
    if (drive)
        return path.size() >= 3 && isSeparator(path[2], style) ? 3 : 2;
    const bool network =
        path.size() >= 2 && isSeparator(path[0], style) && isSeparator(path[1], style);
    if (network) {
        // Past the server's name and the share's, each ended by a separator.
        std::size_t end = 2;
        // For "\\server\share\x" `end` goes from 2 to 9 past the server and to 15 past the share.
        // A path that stops early, such as "\\server", is all root.
        for (int names = 0; names < 2 && end < path.size(); ++names) {
            while (end < path.size() && !isSeparator(path[end], style))
                ++end;
            if (end < path.size())
                ++end;
        }
        return end;
    }
    return !path.empty() && isSeparator(path[0], style) ? 1 : 0;
}

bool sameCharacter(char left, char right, Style style) {
    if (style == Style::posix)
        return left == right;
    return (isSeparator(left, style) && isSeparator(right, style)) ||
           foldAsciiCase(left) == foldAsciiCase(right);
}

bool startsWith(std::string_view path, std::string_view start, Style style) {
    if (path.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (!sameCharacter(path[i], start[i], style))
            return false;
    return true;
}

} // namespace

std::string rootOf(std::string_view path, Style style) {
    return std::string(path.substr(0, rootLength(path, style)));
}

std::string childPath(std::string_view folder, std::string_view name, Style style) {
    std::string path(folder);
    const bool closed =
        !folder.empty() && folderEnds(style).find(folder.back()) != std::string_view::npos;
    if (!closed)
        path += separatorOf(style);
    return path.append(name);
}

std::string folderOf(std::string_view path, Style style) {
    const std::size_t end = path.find_last_of(folderEnds(style));
    return end == std::string_view::npos ? std::string() : std::string(path.substr(0, end + 1));
}

// A path that ends in a separator has an empty name.
std::string nameOf(std::string_view path, Style style) {
    const std::size_t end = path.find_last_of(folderEnds(style));
    return std::string(end == std::string_view::npos ? path : path.substr(end + 1));
}

std::string parentFolder(std::string_view path, Style style) {
    const std::size_t root = rootLength(path, style);
    // ":" is left out here, unlike in folderEnds(): the root covers a drive's colon, so "C:x"
    // gives "C:".
    const std::size_t last = path.find_last_of(style == Style::windows ? "\\/" : "/");
    // In "C:\Tools" the last separator, at 2, lies inside the root of 3, so the whole root is
    // returned and keeps its separator.
    if (last == std::string_view::npos || last < root) {
        if (root == 0)
            return style == Style::posix ? "/" : "";
        return std::string(path.substr(0, root));
    }
    return std::string(path.substr(0, std::max(last, root)));
}

std::string resolvedIn(std::string_view folder, std::string_view path, Style style) {
    if (path.empty())
        return {};
    const std::size_t root = rootLength(path, style);
    if (root == 0)
        return childPath(folder, path, style);
    if (style == Style::posix)
        return std::string(path);
    // The colon must be checked as well, since a bare "\\" also has a root of 2.
    const bool driveRelative = root == 2 && path[1] == ':';
    if (driveRelative) {
        const bool sameDrive = folder.size() >= 2 && folder[1] == ':' &&
                               foldAsciiCase(folder[0]) == foldAsciiCase(path[0]);
        const std::string_view name = path.substr(2);
        if (sameDrive)
            return childPath(folder, name, style);
        return std::string(path.substr(0, 2)) + separatorOf(style) + std::string(name);
    }
    const bool onFoldersDrive = root == 1;
    if (onFoldersDrive) {
        // "C:\" or "\\server\share\" without its closing separator, then the path.
        std::string drive = rootOf(folder, style);
        // The path brings its own leading separator: "\x" in "C:\Tools" becomes "C:" and then
        // "C:\x".
        while (!drive.empty() && isSeparator(drive.back(), style))
            drive.pop_back();
        return drive + std::string(path);
    }
    return std::string(path);
}

bool holdsPath(std::string_view folder, std::string_view path, Style style) {
    const std::size_t root = rootLength(folder, style);
    // Stopping at the root keeps the separator of "/" or "C:\", which the last test relies on.
    while (folder.size() > std::max<std::size_t>(root, 1) && isSeparator(folder.back(), style))
        folder.remove_suffix(1);
    // Once the start matches, equal sizes are tested first, so the character after the folder is
    // read only where there is one. For "/mnt/a" and "/mnt/ab" it is "b", no separator, hence
    // false.
    if (folder.empty() || !startsWith(path, folder, style))
        return false;
    // A root ends in its separator already ("/", "C:\").
    return path.size() == folder.size() || isSeparator(folder.back(), style) ||
           isSeparator(path[folder.size()], style);
}

} // namespace paths
