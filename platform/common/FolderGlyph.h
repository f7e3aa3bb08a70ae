#pragma once

// The glyph both folder lists draw before a folder's name: a closed folder,
// or an open one with its front flap folded down. Its shapes are polygons on
// a grid of `folderGlyphGrid` design pixels a side, so that each toolkit
// draws it at any size and it keeps its shape at every scale, with the same
// colours on both systems.

#include <array>
#include <span>

namespace glyphs {

constexpr int folderGlyphGrid = 16;

struct GridPoint {
    int x;
    int y;
};

struct Colour {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
};

// One filled shape, outlined in `folderOutline`.
struct Shape {
    Colour fill;
    std::span<const GridPoint> points;
};

constexpr Colour folderOutline{128, 96, 0};

namespace detail {
constexpr std::array<GridPoint, 6> closedFolder{
    {{1, 3}, {6, 3}, {7, 5}, {15, 5}, {15, 14}, {1, 14}}};
constexpr std::array<GridPoint, 6> openFolderBack{
    {{1, 3}, {6, 3}, {7, 5}, {12, 5}, {12, 14}, {1, 14}}};
constexpr std::array<GridPoint, 4> openFolderFlap{{{4, 8}, {15, 8}, {12, 14}, {1, 14}}};

constexpr std::array<Shape, 1> closed{{{{255, 214, 90}, closedFolder}}};
constexpr std::array<Shape, 2> open{
    {{{224, 176, 48}, openFolderBack}, {{255, 232, 144}, openFolderFlap}}};
} // namespace detail

// The shapes of the glyph, back to front.
constexpr std::span<const Shape> folderGlyph(bool open) {
    if (open)
        return detail::open;
    return detail::closed;
}

} // namespace glyphs
