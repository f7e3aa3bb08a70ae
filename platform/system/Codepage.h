#pragma once

// The text that INI files hold. The program's strings are UTF-8 on Windows
// (bytes as they are on Linux, normally UTF-8 too); Windows programs such as
// the file manager read their INI files in the ANSI code page of the system
// they run on, so that is what goes into the files they read, unless a file
// says otherwise by starting with the UTF-8 byte-order mark.

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// A code page by the number Windows gives it: 1252 Western European, 1251
// Cyrillic, 932 Japanese (a double-byte one), 65001 UTF-8.
using CodePage = unsigned;
inline constexpr CodePage utf8CodePage = 65001;

// The UTF-8 `text` in `codePage`. Nothing when the code page cannot hold it,
// or `text` is not UTF-8: a character that would be written as "?" or as a
// look-alike letter would name another file, or none.
std::optional<std::string> toCodePage(std::string_view text, CodePage codePage);

// Bytes in `codePage` as UTF-8; a byte the code page gives no character stays
// as it is, so that nothing read is lost.
std::string fromCodePage(std::string_view bytes, CodePage codePage);

// The code page in which the system's ANSI programs read INI files: the ANSI
// code page on Windows. None on Linux, where names and values are bytes and
// pass unchanged.
std::optional<CodePage> ansiCodePage();

// Whether the file begins with the UTF-8 byte-order mark, which makes the
// Windows profile functions read it as UTF-8 whatever the code page. Only the
// first bytes are read; a missing or unreadable file has no mark.
bool startsWithUtf8Mark(const std::string& fileName);

} // namespace sys
