/*
 * Converts text between UTF-8 and a Windows code page by way of UTF-16, and looks for the UTF-8
 * mark at the start of a file. Conversion to a code page is strict and gives nothing when a
 * character would be lost; conversion from one is lenient and falls back to the bytes it was
 * given.
 */
#include "Codepage.h"

#include "Utf8Names.h"
#include "WideNames.h"

#include <windows.h>

#include <array>

namespace sys {
namespace {

std::optional<std::wstring> wideOf(std::string_view text, CodePage codePage, DWORD flags) {
    // The system's conversion reports a length of zero as an error, so empty text is answered
    // here.
    if (text.empty())
        return std::wstring();
    const int length = static_cast<int>(text.size());
    // The first call only measures, the second fills. With an explicit length no terminator is
    // counted, so the result is exactly the string's size.
    const int wideLength = ::MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (wideLength <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), wideLength);
    return wide;
}

} // namespace

std::optional<std::string> toCodePage(std::string_view text, CodePage codePage) {
    const auto wide = wideOf(text, CP_UTF8, MB_ERR_INVALID_CHARS);
    if (!wide)
        return std::nullopt;
    // UTF-8 holds everything, and refuses the flags below that ask for an
    // exact conversion; what was checked above is already the answer.
    if (codePage == utf8CodePage || wide->empty())
        return std::string(text);
    const int wideLength = static_cast<int>(wide->size());
    BOOL usedDefault = FALSE;
    // Without best fit, a character the code page lacks becomes the default character and sets
    // usedDefault, instead of quietly turning into a lookalike.
    const int length = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide->data(),
                                             wideLength, nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide->data(), wideLength, bytes.data(),
                          length, nullptr, &usedDefault);
    return bytes;
}

std::string fromCodePage(std::string_view bytes, CodePage codePage) {
    if (codePage == utf8CodePage)
        return std::string(bytes);
    // No flags: invalid bytes are replaced, not refused.
    const auto wide = wideOf(bytes, codePage, 0);
    return wide ? windows::utf8NameOf(*wide) : std::string(bytes);
}

std::optional<CodePage> ansiCodePage() {
    return ::GetACP();
}

bool startsWithUtf8Mark(const std::string& fileName) {
    const auto wideName = windows::wideNameOf(fileName);
    if (!wideName)
        return false;
    // Shared with every other reader and writer, so that looking never
    // stands in anyone's way.
    const HANDLE file = ::CreateFileW(wideName->c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::array<char, 3> start{};
    DWORD got = 0;
    const bool read =
        ::ReadFile(file, start.data(), static_cast<DWORD>(start.size()), &got, nullptr);
    ::CloseHandle(file);
    // A file shorter than three bytes reads successfully but leaves got below 3, so it has no
    // mark.
    return read && got == 3 && std::string_view(start.data(), 3) == "\xEF\xBB\xBF";
}

} // namespace sys
