#pragma once

// Letter case as Windows compares the names of files, sections and keys:
// ASCII letters alone fold, every other byte stays itself, so that names in
// any encoding compare the same everywhere.

#include <algorithm>
#include <string_view>

inline unsigned char foldAsciiCase(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

inline bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right) {
    return std::ranges::equal(left, right,
                              [](char l, char r) { return foldAsciiCase(l) == foldAsciiCase(r); });
}
