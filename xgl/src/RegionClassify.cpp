/*
 * Tells how a rectangle lies against a region by recording whether some of it is covered and some
 * is not. Cases that the bounding box can settle are answered first. Otherwise classify goes down
 * the rows and scanBand along the columns, both marking one shared Coverage and stopping once it
 * is mixed, and verdict turns the marks into the result.
 */
#include "xgl/src/Region.h"

#include "xgl/src/RegionBuilder.h"

namespace {

constexpr int32_t outside = 1;
constexpr int32_t inside = 0;
constexpr int32_t partly = 2;

struct Coverage {
    bool in = false;
    bool out = false;
    bool mixed() const { return in && out; }
};

// Marks what one band covers of r's columns; the band lies across rows of r.
void scanBand(const RegionNode* node, const RegionNode* end, const Rect& r, Coverage& seen) {
    // Columns of r left of x are accounted for. With r from 0 to 10 and pieces 0 to 4 and 6 to 10,
    // the second piece starts beyond x = 4, so the gap marks out.
    int32_t x = r.left;
    for (; node != end && x < r.right && !seen.mixed(); node = node->next) {
        const Rect& piece = node->rect;
        if (piece.right <= x) continue;
        if (piece.left >= r.right) break;
        if (piece.left > x) seen.out = true;
        seen.in = true;
        x = piece.right;
    }
    if (x < r.right) seen.out = true;
}

int32_t verdict(const Coverage& seen) {
    // This also covers a rectangle in a hole of the region, inside its bounding box.
    if (!seen.in) return outside;
    return seen.out ? partly : inside;
}

} // namespace

int32_t Region::classify(const Rect& r) const {
    if (r.isEmpty() || isEmpty()) return outside;
    const bool meets =
        r.left < bounds_.right && bounds_.left < r.right && r.top < bounds_.bottom && bounds_.top < r.bottom;
    if (!meets) return outside;
    if (isSimple()) {
        const bool within = bounds_.left <= r.left && bounds_.top <= r.top && r.right <= bounds_.right &&
                            r.bottom <= bounds_.bottom;
        return within ? inside : partly;
    }
    Coverage seen;
    int32_t y = r.top; // rows of r above y are accounted for
    for (const RegionNode* band = first_; band && !seen.mixed() && y < r.bottom;) {
        const RegionNode* end = bandEnd(band);
        const Rect& rows = band->rect;
        if (rows.bottom > y) {
            if (rows.top >= r.bottom) break;
            // Rows between two bands are uncovered: for r from 5 to 30 and bands 0 to 10 and 12 to
            // 40, y is 10 when the second band starts at 12.
            if (rows.top > y) seen.out = true;
            scanBand(band, end, r, seen);
            y = rows.bottom;
        }
        band = end;
    }
    // Rows of r below the last band reached are uncovered too.
    if (y < r.bottom) seen.out = true;
    return verdict(seen);
}
