/*
 * Converts a name in two passes, measuring and then filling, and adds or strips the extended
 * prefix as text alone, without asking the file system.
 */
#include "WideNames.h"

#include <climits>

#include <windows.h>

namespace sys::windows {

std::optional<std::wstring> wideNameOf(std::string_view utf8) {
    if (utf8.find('\0') != std::string_view::npos || utf8.size() > INT_MAX)
        return std::nullopt;
    // The system's conversion fails on a length of zero, which would pass for invalid UTF-8.
    if (utf8.empty())
        return std::wstring();
    const int length = static_cast<int>(utf8.size());
    const int needed =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (needed <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(),
                              needed) != needed)
        return std::nullopt;
    return wide;
}

std::wstring extendedFormOf(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\"))
        return path;
    // Tested second, as an extended path also starts with two backslashes.
    if (path.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

std::wstring withoutExtendedForm(const std::wstring& path) {
    // The longer prefix goes first, since the shorter matches it too: "\\?\UNC\server\x" loses
    // eight characters and becomes "\\server\x".
    if (path.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\"))
        return path.substr(4);
    return path;
}

} // namespace sys::windows
