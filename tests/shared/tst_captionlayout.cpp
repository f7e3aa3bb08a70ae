// How both label layers lay out a caption: line breaks at spaces, the cut
// caption's tooltip, the room each designed text has, and the size at which
// a wider face keeps the designed texts in it. Widths here are ten pixels a
// character, so that each expected line can be counted by eye.

#include "CaptionLayout.h"
#include "Rows.h"
#include "WindowRows.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using testsupport::RowName;

namespace {

struct BreakRow {
    const char* name;
    std::string_view caption;
    double room;
    std::vector<std::string_view> lines;
};

void PrintTo(const BreakRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const BreakRow breakRows[] = {
    {"a line exactly as wide as the room", "one two three", 70, {"one two", "three"}},
    {"a pixel short of it", "one two three", 69, {"one", "two", "three"}},
    {"the whole caption fits", "one two three", 130, {"one two three"}},
    {"spaces between words stay, those at a break go",
     "one   two    three",
     91,
     {"one   two", "three"}},
    {"a word wider than the room keeps a line of its own",
     "Double-click it",
     60,
     {"Double-click", "it"}},
    {"spaces before the first word", "  one two", 30, {"one", "two"}},
    {"spaces after the last word", "one two   ", 70, {"one two"}},
    {"the designed two sentences",
     "Choose...    Double-click it.",
     160,
     {"Choose...", "Double-click it."}},
    {"spaces only", "   ", 30, {}},
    {"nothing", "", 30, {}},
};

class LineBreaking : public ::testing::TestWithParam<BreakRow> {};

TEST_P(LineBreaking, BreaksAtSpacesOnlyWithinTheRoom) {
    const BreakRow& row = GetParam();
    const captions::WidthOf tenAChar = [](std::size_t from, std::size_t to) {
        return 10.0 * static_cast<double>(to - from);
    };
    std::vector<std::string_view> lines;
    for (const captions::LineRange line :
         captions::linesBrokenAtSpaces(row.caption, row.room, tenAChar))
        lines.push_back(row.caption.substr(line.from, line.to - line.from));
    EXPECT_EQ(lines, row.lines);
}

INSTANTIATE_TEST_SUITE_P(Rows, LineBreaking, ::testing::ValuesIn(breakRows), RowName());

// The same breaks in UTF-16, as the Qt layer asks, where a character that is
// no byte of ASCII (here "ø") counts as one.
TEST(LineBreakingUtf16, CountsUnitsNotBytes) {
    const std::u16string_view caption = u"Bergen Norway";
    const captions::WidthOf tenAChar = [](std::size_t from, std::size_t to) {
        return 10.0 * static_cast<double>(to - from);
    };
    const std::vector<captions::LineRange> lines =
        captions::linesBrokenAtSpaces(caption, 60, tenAChar);
    EXPECT_EQ(lines, (std::vector<captions::LineRange>{{0, 6}, {7, 13}}));
    const std::u16string_view norwegian = u"Tromsø by";
    EXPECT_EQ(captions::linesBrokenAtSpaces(norwegian, 60, tenAChar),
              (std::vector<captions::LineRange>{{0, 6}, {7, 9}}));
}

struct CutRow {
    const char* name;
    captions::Box label;
    bool cut;
};

void PrintTo(const CutRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// In a client area 100 by 50 pixels.
const CutRow cutRows[] = {
    {"well inside", {10, 10, 60, 23}, false},
    {"ending on the right edge", {10, 10, 100, 23}, false},
    {"a pixel past the right edge", {10, 10, 101, 23}, true},
    {"a pixel past the bottom edge", {10, 40, 60, 51}, true},
    {"starting left of the window", {-1, 10, 60, 23}, true},
    {"starting above the window", {10, -1, 60, 12}, true},
};

class CutCaption : public ::testing::TestWithParam<CutRow> {};

TEST_P(CutCaption, OnlyALabelPastTheEdgeIsCut) {
    const CutRow& row = GetParam();
    EXPECT_EQ(captions::isCutAtTheEdge(row.label, {0, 0, 100, 50}), row.cut);
}

INSTANTIATE_TEST_SUITE_P(Rows, CutCaption, ::testing::ValuesIn(cutRows), RowName());

// The main window's own design: each text's room is where the table of
// designed rooms, counted by hand, says it ends; a control that is no label
// has none.
TEST(DesignedRooms, OfTheMainWindow) {
    std::vector<captions::Box> places;
    std::vector<bool> labels;
    for (const auto& row : windowrows::designedControls) {
        places.push_back({row.left, row.top, row.left + row.width, row.top + row.height});
        labels.push_back(row.name.substr(0, 5) == "Label");
    }
    const std::vector<double> rooms =
        captions::designedRooms(places, labels, windowrows::clientWidth);
    ASSERT_EQ(rooms.size(), std::size(windowrows::designedControls));
    const auto indexOf = [](std::string_view name) {
        std::size_t which = 0;
        while (windowrows::designedControls[which].name != name)
            ++which;
        return which;
    };
    for (const windowrows::DesignedRoom& room : windowrows::designedRooms) {
        const std::size_t which = indexOf(room.label);
        EXPECT_EQ(rooms[which], room.right - windowrows::designedControls[which].left)
            << room.label;
    }
    // Label3's path may run to the window's edge, within the bevel that holds it.
    EXPECT_EQ(rooms[indexOf("Label3")], 503 - 155);
    EXPECT_EQ(rooms[indexOf("Button1")], 0);
    EXPECT_EQ(rooms[indexOf("Bevel1")], 0);
}

TEST(DesignedRooms, AControlToTheLeftOrOnAnotherRowLeavesTheRoomAlone) {
    const std::vector<captions::Box> places = {
        {100, 10, 150, 23}, // the label
        {10, 10, 90, 23},   // left of it on its row
        {200, 30, 250, 43}, // right of it, a row below
        {300, 20, 320, 30}, // right of it, overlapping its row by three pixels
    };
    EXPECT_EQ(captions::designedRooms(places, {true, false, false, false}, 400)[0], 200.0);
}

TEST(FittingPixelSize, TheLargestSizeThatFitsFromTheDesignedDown) {
    std::vector<int> asked;
    const auto fitsFrom = [&asked](int largest) {
        return [&asked, largest](int size) {
            asked.push_back(size);
            return size <= largest;
        };
    };
    EXPECT_EQ(captions::fittingPixelSize(11, 7, fitsFrom(11)), 11);
    EXPECT_EQ(asked, std::vector<int>{11});
    asked.clear();
    EXPECT_EQ(captions::fittingPixelSize(11, 7, fitsFrom(9)), 9);
    EXPECT_EQ(asked, (std::vector<int>{11, 10, 9}));
    asked.clear();
    // A face too wide at any size still gets the smallest, never less.
    EXPECT_EQ(captions::fittingPixelSize(11, 7, fitsFrom(3)), 7);
    EXPECT_EQ(asked, (std::vector<int>{11, 10, 9, 8}));
}

} // namespace
