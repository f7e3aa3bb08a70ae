#pragma once

// Text between the layer's UTF-8 and the UTF-16 that the system's wide
// functions take. For text that is shown: bytes that are not UTF-8 become
// U+FFFD. File names go through the system layer's own, stricter conversion.

#include <string>
#include <string_view>

namespace win32 {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view text);

} // namespace win32
