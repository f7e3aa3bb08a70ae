#pragma once

// What the table-driven tests of both systems share: test names made from
// row names, and a comparison of bytes whose failure shows where they part.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace testsupport {

// A row's name as a test name: letters and digits kept, every run of other
// characters one "_" ("key in a later section, CRLF" gives
// "key_in_a_later_section_CRLF").
inline std::string testNameOf(std::string_view rowName) {
    std::string name;
    for (const char c : rowName) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (kept)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "unnamed" : name;
}

// A row prints as its name in failure reports, where GoogleTest would show
// its bytes: each table declares `PrintTo` for its row type with this.
template <typename Row> void printRowName(const Row& row, std::ostream* out) {
    *out << '"' << row.name << '"';
}

// For INSTANTIATE_TEST_SUITE_P: each row names its test by its `name` field.
struct RowName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return testNameOf(info.param.name);
    }
};

// Bytes as a reader can see them: line endings, NUL and bytes outside
// printable ASCII written out, each line of the text on a line of its own.
inline std::string visible(std::string_view bytes) {
    std::string shown;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n\n            ";
        else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else
            shown += byte;
    }
    // The break after a last line ending leads to no further line.
    while (shown.ends_with(' '))
        shown.pop_back();
    if (shown.ends_with('\n'))
        shown.pop_back();
    return shown;
}

// Success when the bytes are equal; otherwise the first byte that differs,
// with the line it is on and a little of what follows in both, instead of two
// walls of bytes.
inline ::testing::AssertionResult sameBytes(std::string_view actual, std::string_view expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const auto [inActual, inExpected] = std::ranges::mismatch(actual, expected);
    const auto at = static_cast<std::size_t>(inActual - actual.begin());
    const std::size_t newline = at == 0 ? std::string_view::npos : expected.rfind('\n', at - 1);
    const std::size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
    const auto line = std::count(expected.begin(), expected.begin() + lineStart, '\n') + 1;
    return ::testing::AssertionFailure()
           << "first difference at byte " << at << ", line " << line << " (" << actual.size()
           << " bytes against " << expected.size() << " expected)\n"
           << "  actual:   " << visible(actual.substr(lineStart, 60)) << "\n"
           << "  expected: " << visible(expected.substr(lineStart, 60));
}

} // namespace testsupport
