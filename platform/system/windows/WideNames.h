#pragma once

// File names between the layer's UTF-8 and the UTF-16 of the system's wide
// ("W") functions. The ANSI ("A") functions are never used: the ANSI code
// page cannot name every file.

#include <optional>
#include <string>
#include <string_view>

namespace sys::windows {

// Nothing when `utf8` is not valid UTF-8 or holds a NUL, which no file name can.
std::optional<std::wstring> wideNameOf(std::string_view utf8);

// A full path in the form that lifts MAX_PATH from the system's path
// functions ("\\?\C:\x", "\\?\UNC\server\share\x"), and back.
std::wstring extendedFormOf(const std::wstring& path);
std::wstring withoutExtendedForm(const std::wstring& path);

} // namespace sys::windows
