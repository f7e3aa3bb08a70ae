#pragma once

// How both label layers lay out a caption, free of any toolkit: where its
// lines break, whether it is cut at its window's edge, and the pixel size at
// which the window's designed texts keep to their designed places.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace captions {

// The offsets of one line of a caption: from its first character up to its end.
struct LineRange {
    std::size_t from = 0;
    std::size_t to = 0;

    friend bool operator==(const LineRange&, const LineRange&) = default;
};

// How wide the caption's characters from `from` up to `to` are drawn.
using WidthOf = std::function<double(std::size_t from, std::size_t to)>;

// `text` broken into lines no wider than `room`, greedily, at spaces only, so
// that "Double-click" stays whole: the runs of spaces at a break are not
// shown, and a word wider than `room` stands on a line of its own. A text of
// spaces alone has no line. `Char` is a byte, a UTF-16 unit or a wide
// character: only the space is looked for.
template <typename Char>
std::vector<LineRange> linesBrokenAtSpaces(std::basic_string_view<Char> text, double room,
                                           const WidthOf& widthOf) {
    const auto space = static_cast<Char>(' ');
    std::vector<LineRange> lines;
    std::size_t lineStart = std::basic_string_view<Char>::npos;
    std::size_t lineEnd = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t wordStart = text.find_first_not_of(space, at);
        if (wordStart == std::basic_string_view<Char>::npos)
            break;
        const std::size_t wordEnd = std::min(text.find(space, wordStart), text.size());
        if (lineStart != std::basic_string_view<Char>::npos && widthOf(lineStart, wordEnd) > room) {
            lines.push_back({lineStart, lineEnd});
            lineStart = std::basic_string_view<Char>::npos;
        }
        if (lineStart == std::basic_string_view<Char>::npos)
            lineStart = wordStart;
        lineEnd = wordEnd;
        at = wordEnd;
    }
    if (lineStart != std::basic_string_view<Char>::npos)
        lines.push_back({lineStart, lineEnd});
    return lines;
}

// A rectangle in a window's pixels, its right and bottom edges outside it.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Whether a label at `label` runs past the edge of its window's `client`
// area: then its caption is shown whole as the label's tooltip, as a long
// path is; a caption that fits needs none.
bool isCutAtTheEdge(const Box& label, const Box& client);

// The room each designed label has to end in: up to the nearest other
// control that starts to its right on its row, or the right edge of a
// control that holds it (a bevel), or the window's edge, whichever comes
// first. `places` are every control's designed places, `labels` which of
// them are texts; a control that is no text has no room.
std::vector<double> designedRooms(const std::vector<Box>& places, const std::vector<bool>& labels,
                                  int clientWidth);

// The largest pixel size from `designed` down to `smallest` at which
// `fitsAt` says every designed text keeps to its room; `smallest` when
// none does. A face with Tahoma's metrics fits at the designed size itself.
int fittingPixelSize(int designed, int smallest, const std::function<bool(int pixelSize)>& fitsAt);

} // namespace captions
