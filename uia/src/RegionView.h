#pragma once
// A read-only look at a set of non-overlapping rectangles with a bounding box, as the window layer needs it
// to invalidate a region without knowing the widget toolkit's Region type. The toolkit's Region implements
// it; a node is whatever the implementation walks its list with (null ends the list). Any thread that owns
// the region; the view owns nothing.

#include "uia/src/PictureGeometry.h"

class RegionView {
public:
    // The bounding box of all rectangles; may be non-empty while the list is empty (a simple region).
    virtual Rect viewBounds() const = 0;
    // The first node of the list, or null when the list is empty.
    virtual const void* viewFirst() const = 0;
    // The node after `node`, or null after the last one.
    virtual const void* viewNext(const void* node) const = 0;
    // The rectangle (left, top, right, bottom; right and bottom exclusive) that `node` holds.
    virtual Rect viewRect(const void* node) const = 0;

protected:
    RegionView() = default;
    RegionView(const RegionView&) = default;
    RegionView& operator=(const RegionView&) = default;
    ~RegionView() = default;
};
