#pragma once

// How the file manager names and finds files: the value it can read as
// IconLib, the names of WINCMD.INI it can use, and which files it may read
// its settings from. Each system has its own answers (posix/, windows/) over
// rules they share (FileManagerNames.cpp); the handlers only ask.

#include "Codepage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace filemanager {

// The value to store as IconLib, or why there is none.
struct IconLibPath {
    // The icon library's path as the file manager reads it; empty when refused.
    std::string path;
    // Why the file cannot be installed, as a sentence naming it for the user;
    // empty when it can.
    std::string refusal;

    bool refused() const { return !refusal.empty(); }
};

// The path that the file manager whose settings lie in `wcIniPath` reads for
// the icon library `iconLibrary` (a full path as the file list gives it), or
// the reason why no path it reads names that file. Nothing is written.
IconLibPath iconLibPathOf(const std::string& iconLibrary, const std::string& wcIniPath);

// Why the file manager could not open `wcIniPath` as its settings file, as a
// sentence naming it for the user; empty when it can.
std::string wcIniRefusalOf(const std::string& wcIniPath);

// A file to hold the new IconLib, and the code page its readers read it in
// (none: the program's bytes as they are).
struct WcIniFile {
    std::string fileName;
    std::optional<sys::CodePage> codePage;
};

// Every file from which a file manager using `wcIniPath` may read its
// settings, in the order to write them: WINCMD.INI itself, and on Windows the
// per-user copy that Windows keeps for a file manager it virtualizes. Where
// Windows would make that copy on the file manager's next write, it is made
// now, from the file. Throws ini::WriteError naming the copy when it cannot
// be made.
std::vector<WcIniFile> wcIniFilesOf(const std::string& wcIniPath);

// The rules both systems share, on the text alone.

// The file manager reads IconLib with the ANSI profile functions into a
// buffer of MAX_PATH bytes, the closing NUL included, and loads the library
// by what it got: a longer value is cut and names no file.
inline constexpr std::size_t profileBufferBytes = 260;

enum class Readable {
    Yes,
    NotInCodePage, // a character the code page has no form for
    TooLong,       // profileBufferBytes or more in the code page
};

// Whether a file manager reading in `codePage` gets `path` back whole.
Readable readableIn(std::string_view path, sys::CodePage codePage);

// The sentence that refuses an icon library, and the one that refuses a
// choice of WINCMD.INI, for a reason such as "its name holds a line break".
std::string iconLibRefusal(std::string_view iconLibrary, std::string_view reason);
std::string wcIniRefusal(std::string_view wcIniPath, std::string_view reason);

// The reasons both systems give.
inline constexpr std::string_view lineBreakReason = "its name holds a line break";
inline constexpr std::string_view codePageReason =
    "its name holds characters that the file manager cannot read";
inline constexpr std::string_view wcIniCodePageReason =
    "its name holds characters that the file manager cannot open";
inline constexpr std::string_view tooLongReason =
    "its path is too long for the file manager to read (259 bytes at most)";

} // namespace filemanager
