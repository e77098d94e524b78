/*
 * Builds the union, difference or intersection of two regions in dest. Each operation first tries
 * cases that emptiness, identity or the bounds settle on their own. Only when none applies do both
 * operands go to combineBands, with a function for the stretches where bands of a and b meet and
 * two flags for whether parts covered by a alone or by b alone are kept.
 */
#include "xgl/src/Region.h"

#include "xgl/src/RegionBands.h"

#include <algorithm>

namespace {

bool contains(const Rect& outer, const Rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

bool overlap(const Rect& a, const Rect& b) {
    // The comparisons are strict, so rectangles that only share an edge do not overlap: with a
    // from 0 to 10 and b from 10 to 20, 10 < 10 fails.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool unionShortcut(Region& dest, const Region& a, const Region& b) {
    if (a.isEmpty()) {
        b.assign(dest);
    } else if (b.isEmpty() || &a == &b) {
        a.assign(dest);
    } else if (a.isSimple() && contains(a.bounds(), b.bounds())) {
        // Bounds stand for the whole region only when it is simple; a region with holes or steps
        // may contain b's bounds within its own and still miss parts of b.
        a.assign(dest);
    } else if (b.isSimple() && contains(b.bounds(), a.bounds())) {
        b.assign(dest);
    } else {
        return false;
    }
    return true;
}

bool intersectShortcut(Region& dest, const Region& a, const Region& b) {
    if (a.isEmpty() || b.isEmpty() || !overlap(a.bounds(), b.bounds())) {
        dest.clear();
    } else if (&a == &b) {
        a.assign(dest);
    } else if (a.isSimple() && b.isSimple()) {
        Rect common;
        intersectRects(a.bounds(), b.bounds(), common);
        dest.setBounds(common);
    } else if (a.isSimple() && contains(a.bounds(), b.bounds())) {
        b.assign(dest);
    } else if (b.isSimple() && contains(b.bounds(), a.bounds())) {
        a.assign(dest);
    } else {
        return false;
    }
    return true;
}

} // namespace

void regionUnion(Region& dest, const Region& a, const Region& b) {
    if (unionShortcut(dest, a, b)) return;
    combineBands(dest, a, b, BandOperation{unionOverlap, true, true});
}

void regionSubtract(Region& dest, const Region& a, const Region& b) {
    if (a.isEmpty() || b.isEmpty() || !overlap(a.bounds(), b.bounds())) {
        // An empty a also ends here, and dest then becomes empty.
        a.assign(dest);
        return;
    }
    combineBands(dest, a, b, BandOperation{subtractOverlap, true, false});
}

void regionIntersect(Region& dest, const Region& a, const Region& b) {
    if (intersectShortcut(dest, a, b)) return;
    combineBands(dest, a, b, BandOperation{intersectOverlap, false, false});
}
