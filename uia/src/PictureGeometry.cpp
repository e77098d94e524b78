/*
 * Finds the overlap of two rectangles by taking the inner edge on each side.
 */
#include "uia/src/PictureGeometry.h"

#include <algorithm>

bool intersectRects(const Rect& a, const Rect& b, Rect& out) {
    // Worked out before out is written, so out may be a or b itself.
    const Rect common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
    if (a.isEmpty() || b.isEmpty() || common.isEmpty()) return false;
    out = common;
    return true;
}
