/*
 * Turns UTF-16 into UTF-8 with two calls of WideCharToMultiByte: one measures, the next fills a
 * string of that size.
 */
#include "Utf8Names.h"

#include <climits>

#include <windows.h>

namespace sys::windows {

std::string utf8NameOf(std::wstring_view wide) {
    // A unit needs at most three bytes, so this limit keeps the byte count within int.
    if (wide.empty() || wide.size() > INT_MAX / 4)
        return {};
    const int length = static_cast<int>(wide.size());
    const int needed =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), needed, nullptr, nullptr);
    return utf8;
}

} // namespace sys::windows
