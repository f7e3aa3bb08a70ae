#include "Codepage.h"

// Linux has no code page of its own, but the Windows programs that run under
// Wine have one: the text for them is converted with the C library's iconv,
// which knows Windows' code pages by the names "CP1252", "CP932" and so on.

#include <cerrno>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <array>

namespace sys {
namespace {

std::string iconvNameOf(CodePage codePage) {
    return codePage == utf8CodePage ? "UTF-8" : "CP" + std::to_string(codePage);
}

// `bytes` from one encoding to the other, nothing when a character has no
// form in the target or the input is not in its encoding: iconv without
// "//TRANSLIT" refuses rather than substitutes.
std::optional<std::string> converted(std::string_view bytes, const std::string& from,
                                     const std::string& to) {
    const iconv_t conversion = ::iconv_open(to.c_str(), from.c_str());
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string input(bytes);
    // Four bytes of output per byte of input hold every conversion between
    // UTF-8 and a Windows code page, with room for iconv's closing shift.
    std::string output(input.size() * 4 + 8, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const bool done =
        ::iconv(conversion, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
        ::iconv(conversion, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(conversion);
    if (!done || inLeft != 0)
        return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

} // namespace

std::optional<std::string> toCodePage(std::string_view text, CodePage codePage) {
    if (text.empty())
        return std::string();
    // Checked even for UTF-8, so that bytes that are not UTF-8 never pass for it.
    return converted(text, "UTF-8", iconvNameOf(codePage));
}

std::string fromCodePage(std::string_view bytes, CodePage codePage) {
    if (bytes.empty())
        return std::string();
    return converted(bytes, iconvNameOf(codePage), "UTF-8").value_or(std::string(bytes));
}

std::optional<CodePage> ansiCodePage() {
    return std::nullopt;
}

bool startsWithUtf8Mark(const std::string& fileName) {
    const int file = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return false;
    std::array<char, 3> start{};
    ssize_t got = 0;
    do
        got = ::read(file, start.data(), start.size());
    while (got < 0 && errno == EINTR);
    ::close(file);
    return got == 3 && std::string_view(start.data(), 3) == "\xEF\xBB\xBF";
}

} // namespace sys
