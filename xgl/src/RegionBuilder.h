#pragma once
// Appends bands to the end of a region while the band walk of the set operations builds it, and merges each
// finished band into the one above when they meet with identical edges. Internal to the region code.

#include "xgl/src/Region.h"

class RegionBuilder {
public:
    explicit RegionBuilder(Region& out) : out_(out) {}

    // Rectangles of one band go in left to right between beginBand and endBand.
    void beginBand() { bandStart_ = nullptr; }
    void append(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void endBand();
    // The rectangles [begin, end) of a band, cut to top and bottom, as a band of their own.
    void copyBand(const RegionNode* begin, const RegionNode* end, int32_t top, int32_t bottom);
    // Bounding box, and a lone node folded into the box.
    void finish();

private:
    bool sameEdges(const RegionNode* upper, const RegionNode* lower) const;
    void releaseFrom(RegionNode* node);

    Region& out_;
    RegionNode* previousBand_ = nullptr;
    RegionNode* bandStart_ = nullptr;
};

// The first node after the band that begins at node (null at the end of the list).
inline const RegionNode* bandEnd(const RegionNode* node) {
    const int32_t top = node->rect.top;
    while (node && node->rect.top == top)
        node = node->next;
    return node;
}
