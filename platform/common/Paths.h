#pragma once

// Paths taken apart and put together by the rules of each system: on Linux
// "/" alone separates names and "/" is the root; on Windows "\" or "/"
// separates them, "\" is written, a drive's "C:" ends a folder too, letter
// case is ignored, and the roots are "C:\" and "\\server\share\". Each
// function works by the rules of this system unless told another's (so that
// the rules of both can be tried on either).

#include <string>
#include <string_view>

namespace paths {

enum class Style { posix, windows };

#ifdef _WIN32
inline constexpr Style native = Style::windows;
#else
inline constexpr Style native = Style::posix;
#endif

// The separator the system writes: "/" or "\".
constexpr char separatorOf(Style style = native) {
    return style == Style::windows ? '\\' : '/';
}

// Whether `c` separates names: "/", and on Windows "\" too.
constexpr bool isSeparator(char c, Style style = native) {
    return c == '/' || (style == Style::windows && c == '\\');
}

// The root that starts `path`: "/"; on Windows "C:\", "C:", "\" or
// "\\server\share\". Empty for a relative path.
std::string rootOf(std::string_view path, Style style = native);

// `name` inside `folder`, with one separator between them, none added after
// a folder that ends in one (the root "/", "C:\") or, on Windows, in a
// drive's ":" ("C:" and "x" give the drive-relative "C:x").
std::string childPath(std::string_view folder, std::string_view name, Style style = native);

// The folder part of `path`: all up to its last separator (on Windows also
// ":"), which stays, so that childPath(folderOf(p), nameOf(p)) is p again:
// "/usr/bin/x" gives "/usr/bin/", "C:\x.exe" gives "C:\", "C:x.exe" gives
// "C:". Empty when there is no separator.
std::string folderOf(std::string_view path, Style style = native);

// The last name of `path`, after its folder part.
std::string nameOf(std::string_view path, Style style = native);

// The folder that holds `path`, without a closing separator unless it is the
// root: "/home/ann" gives "/home", "/icons/" gives "/icons", "C:\Tools" gives
// "C:\". A root is its own parent, and so, on Linux, is every path without a
// "/" ("/").
std::string parentFolder(std::string_view path, Style style = native);

// The path `path` names when it is taken from the absolute folder `folder`:
// an absolute path as it stands, a relative one inside `folder`
// ("wincmd.ini" in "/home/ann/tools" gives "/home/ann/tools/wincmd.ini"); empty
// stays empty. On Windows "\wincmd.ini" lies in the root of the drive of
// `folder`, and the drive-relative "D:wincmd.ini" in `folder` when `folder`
// is on D:, else in the root of D:.
std::string resolvedIn(std::string_view folder, std::string_view path, Style style = native);

// Whether the folder `folder` holds `path` or is it, by whole names: "/mnt/a"
// holds "/mnt/a/b" and "/mnt/a/" but not "/mnt/ab". A closing separator on the
// folder does not count. On Windows letter case is ignored and either
// separator matches the other.
bool holdsPath(std::string_view folder, std::string_view path, Style style = native);

} // namespace paths
