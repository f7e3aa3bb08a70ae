#pragma once

// The one byte search that the INI engine runs over a whole WINCMD.INI on
// every write, where the system's own is too slow.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace ini {

// Where `c` first stands in `text` from `from` up to `to` (at most its end),
// or npos; a machine word at a time. The Windows builds' C library (msvcrt,
// Wine's too) runs memchr, and so std::string_view::find, a byte at a time:
// with it, writing IconLib into a 1 MiB WINCMD.INI took 5.2 ms against 4.2 ms
// for the least atomic replace, 1.26 (x86) and 1.29 (x64) where the goal is
// 1.2, medians of three runs of `make bench-windows`.
inline std::size_t findByteWordAtATime(std::string_view text, char c, std::size_t from,
                                       std::size_t to) {
    to = std::min(to, text.size());
    using Word = std::size_t;
    constexpr Word ones = ~Word{0} / 0xFF; // 0x0101...01
    constexpr Word highBits = ones * 0x80; // 0x8080...80
    const Word pattern = ones * static_cast<unsigned char>(c);
    std::size_t at = from;
    for (; at + sizeof(Word) <= to; at += sizeof(Word)) {
        Word word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        const Word differences = word ^ pattern; // a zero byte where `c` stands
        if (((differences - ones) & ~differences & highBits) != 0)
            break;
    }
    for (; at < to; ++at)
        if (text[at] == c)
            return at;
    return std::string_view::npos;
}

// Where `c` first stands in `text` from `from` up to `to`, or npos: the C
// library's own search where it meets the goal (glibc's: 1.01 at 1 MiB,
// against 1.14 with the word search), the word search where it does not.
inline std::size_t findByte(std::string_view text, char c, std::size_t from, std::size_t to) {
#ifdef _WIN32
    return findByteWordAtATime(text, c, from, to);
#else
    to = std::min(to, text.size());
    return from < to ? text.substr(0, to).find(c, from) : std::string_view::npos;
#endif
}

} // namespace ini
