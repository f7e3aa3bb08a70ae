#include "Codepage.h"

#include "Utf8Names.h"

#include <windows.h>

namespace sys {
namespace {

// A system whose ANSI code page is UTF-8 takes the program's text as it is,
// and refuses the flags that ask for exact conversions.
bool ansiIsUtf8() {
    return ::GetACP() == CP_UTF8;
}

std::optional<std::wstring> wideOf(std::string_view text, UINT codePage, DWORD flags) {
    if (text.empty())
        return std::wstring();
    const int length = static_cast<int>(text.size());
    const int wideLength = ::MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (wideLength <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), wideLength);
    return wide;
}

} // namespace

std::optional<std::string> toFileText(std::string_view text) {
    if (ansiIsUtf8() || text.empty())
        return std::string(text);
    const auto wide = wideOf(text, CP_UTF8, MB_ERR_INVALID_CHARS);
    if (!wide)
        return std::nullopt;
    const int wideLength = static_cast<int>(wide->size());
    BOOL usedDefault = FALSE;
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide->data(), wideLength,
                                             nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide->data(), wideLength, bytes.data(),
                          length, nullptr, &usedDefault);
    return bytes;
}

std::string fromFileText(std::string_view bytes) {
    if (ansiIsUtf8())
        return std::string(bytes);
    // Every byte means a character in the ANSI code pages, so this cannot fail.
    return windows::utf8NameOf(wideOf(bytes, CP_ACP, 0).value_or(std::wstring()));
}

} // namespace sys
