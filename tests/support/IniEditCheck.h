#pragma once

// An independent judge of what a write did to a file's bytes, for the tests
// and the fuzz targets alike: it splits both versions into lines itself and
// says whether the write kept every line it had no business touching.
//
// Standard library only, so the fuzz build needs nothing else.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct TextLine {
    std::string_view text;
    std::string_view ending; // "\r\n", "\n", "\r" or nothing on a last line

    bool operator==(const TextLine&) const = default;
};

// Lines end at CR LF, LF or a lone CR.
inline std::vector<TextLine> linesOf(std::string_view file) {
    std::vector<TextLine> lines;
    while (!file.empty()) {
        const std::size_t end = std::min(file.find_first_of("\r\n"), file.size());
        std::size_t next = end;
        if (next < file.size())
            next += file.substr(next, 2) == "\r\n" ? 2u : 1u;
        lines.push_back({file.substr(0, end), file.substr(end, next - end)});
        file.remove_prefix(next);
    }
    return lines;
}

// Empty when `after` is `before` with exactly one of these edits, and
// otherwise what else changed:
//  - one line's text replaced, its line ending and every other line kept;
//  - one or two whole lines inserted at one place, every old line kept,
//    except that a last line without a line ending may have gained one.
inline std::string whatElseChanged(std::string_view before, std::string_view after) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (before.starts_with(byteOrderMark) != after.starts_with(byteOrderMark))
        return "the byte-order mark was added or lost";
    // The mark is no part of the first line's text.
    if (before.starts_with(byteOrderMark)) {
        before.remove_prefix(byteOrderMark.size());
        after.remove_prefix(byteOrderMark.size());
    }
    const std::vector<TextLine> old = linesOf(before);
    const std::vector<TextLine> now = linesOf(after);
    if (now.size() < old.size())
        return "lines were lost";

    std::size_t prefix = 0;
    while (prefix < old.size() && old[prefix] == now[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (prefix + suffix < old.size() &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const std::size_t changed = old.size() - prefix - suffix;
    const std::size_t added = now.size() - old.size();

    if (added == 0) {
        if (changed != 1)
            return changed == 0 ? "nothing changed" : "more than one line changed";
        return old[prefix].ending == now[prefix].ending ? "" : "a changed line lost its ending";
    }
    if (added > 2)
        return "more than two lines were added";
    if (changed > 1)
        return "lines were added and others changed";
    if (changed == 1) {
        const bool lastLineEnded =
            suffix == 0 && prefix + 1 == old.size() && old[prefix].ending.empty() &&
            old[prefix].text == now[prefix].text && !now[prefix].ending.empty();
        if (!lastLineEnded)
            return "lines were added and another line changed";
    }
    for (std::size_t at = prefix + changed; at < prefix + changed + added; ++at)
        if (now[at].ending.empty())
            return "an added line has no line ending";
    return "";
}

} // namespace testsupport
