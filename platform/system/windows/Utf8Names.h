#pragma once

// The way back from the UTF-16 names the system's wide ("W") functions give
// to the layer's UTF-8 (WideNames.h goes the other way).

#include <string>
#include <string_view>

namespace sys::windows {

// A lone surrogate, which no UTF-8 can carry, becomes U+FFFD.
std::string utf8NameOf(std::wstring_view wide);

} // namespace sys::windows
