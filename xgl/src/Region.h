#pragma once
// A set of pixels kept as non-overlapping rectangles in horizontal bands: the toolkit's dirty areas, opaque
// areas and drawing clips. A region of one rectangle is just its bounding box and holds no node; larger ones
// keep a doubly linked list of nodes from the process-wide region node pool (RegionPool.h), sorted by top,
// then by left. A region is a value owned by whoever declares it and used on one thread; copies go through
// assign. Nodes come from the pool: no region may hold more than its box before acquireRegionPool (xglInit)
// or after releaseRegionPool (xglExit).
//
// Band rules, kept by every operation: nodes with the same top form a band and share its bottom; bands do
// not overlap; rectangles of a band neither overlap nor touch; two bands that meet never have identical
// left and right edges (they are merged); the bounding box is the union of the nodes; no rectangle is empty.
// Node allocation may throw std::bad_alloc; the region being built may then hold a partial result.
// The window layer reads a region through RegionView.

#include "uia/src/PictureGeometry.h"
#include "uia/src/RegionView.h"

#include <cstdint>

struct RegionNode {
    RegionNode* prev = nullptr;
    RegionNode* next = nullptr;
    Rect rect;
};

class Region final : public RegionView {
public:
    Region() = default;
    ~Region() { clear(); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    // One rectangle (or nothing when it is empty); the nodes go back to the pool.
    explicit Region(const Rect& rect) { setBounds(rect); }
    void setBounds(const Rect& rect);
    void clear();

    // Copies this region into to, reusing to's nodes; nothing when to is this region.
    void assign(Region& to) const;
    // Moves from into this region and leaves from empty.
    void take(Region& from);

    void offset(int32_t dx, int32_t dy);
    // 1: r and the region have no pixel in common (also when either is empty); 0: r lies wholly inside;
    // 2: r lies partly inside.
    int32_t classify(const Rect& r) const;
    // The bounding box from the nodes; a region without nodes keeps its box (or 0, 0, 0, 0 when empty).
    void updateBounds();

    bool isEmpty() const { return !first_ && bounds_.isEmpty(); }
    // No node, or a single one: the region is exactly its bounding box.
    bool isSimple() const { return first_ == last_; }
    const Rect& bounds() const { return bounds_; }
    const RegionNode* first() const { return first_; }
    const RegionNode* last() const { return last_; }

    Rect viewBounds() const override { return bounds_; }
    const void* viewFirst() const override { return first_; }
    const void* viewNext(const void* node) const override {
        return static_cast<const RegionNode*>(node)->next;
    }
    Rect viewRect(const void* node) const override { return static_cast<const RegionNode*>(node)->rect; }

private:
    friend class RegionBuilder;

    RegionNode* first_ = nullptr;
    RegionNode* last_ = nullptr;
    Rect bounds_;
};

// dest = a ∪ b, a − b, a ∩ b. dest may be a or b.
void regionUnion(Region& dest, const Region& a, const Region& b);
void regionSubtract(Region& dest, const Region& a, const Region& b);
void regionIntersect(Region& dest, const Region& a, const Region& b);
