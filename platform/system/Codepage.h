#pragma once

// The text that INI files hold. The program's strings are UTF-8 on Windows
// (bytes as they are on Linux); Windows programs such as the file manager
// read their INI files in the system's ANSI code page, so that is what goes
// into the files there. On Linux the bytes pass unchanged.

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// `text` as the file should hold it. Nothing when the code page cannot hold
// it: a character that would be written as "?" or as a look-alike letter
// would name another file, or none.
std::optional<std::string> toFileText(std::string_view text);

// What a file holds, as the program's text.
std::string fromFileText(std::string_view bytes);

} // namespace sys
