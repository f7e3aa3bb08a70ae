/*
 * Finds clipped labels and the width open to each designed text by comparing integer boxes, then
 * steps down through pixel sizes until the caller's test accepts one; no state is kept between
 * calls.
 */
#include "CaptionLayout.h"

#include <algorithm>

namespace captions {

bool isCutAtTheEdge(const Box& label, const Box& client) {
    return label.left < client.left || label.top < client.top || label.right > client.right ||
           label.bottom > client.bottom;
}

namespace {

// Bottom edges are exclusive: a box ending at 20 and one starting at 20 share no row.
bool sharesARow(const Box& one, const Box& other) {
    return one.top < other.bottom && other.top < one.bottom;
}

bool holds(const Box& outer, const Box& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

std::vector<double> designedRooms(const std::vector<Box>& places, const std::vector<bool>& labels,
                                  int clientWidth) {
    std::vector<double> rooms(places.size(), 0.0);
    for (std::size_t which = 0; which < places.size(); ++which) {
        // `labels` is read by the index of `places`, so it needs at least as many entries.
        if (!labels[which])
            continue;
        const Box& label = places[which];
        int end = clientWidth;
        for (std::size_t other = 0; other < places.size(); ++other) {
            if (other == which)
                continue;
            const Box& control = places[other];
            // A control starting level with the label or left of it, without holding it, sets no
            // limit. For a label at 10, a bevel ending at 200 and a row neighbour at 90 leave 90 -
            // 10 = 80.
            if (holds(control, label))
                end = std::min(end, control.right);
            else if (control.left > label.left && sharesARow(control, label))
                end = std::min(end, control.left);
        }
        rooms[which] = end - label.left;
    }
    return rooms;
}

int fittingPixelSize(int designed, int smallest, const std::function<bool(int pixelSize)>& fitsAt) {
    // `smallest` is returned untested: from 11 down to 8, only 11, 10 and 9 are tried.
    for (int size = designed; size > smallest; --size)
        if (fitsAt(size))
            return size;
    return smallest;
}

} // namespace captions
