/*
 * Builds a region's node list from top to bottom, one band at a time, and keeps it minimal as it
 * grows. append adds to the tail and notes where the band began; endBand then either stretches the
 * band above over the new rows or makes the new band the one to compare with next. finish comes
 * last, when the list is complete.
 */
#include "xgl/src/RegionBuilder.h"

#include "xgl/src/RegionPool.h"

void RegionBuilder::append(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    RegionNode* node = allocateRegionNode();
    node->rect = Rect{left, top, right, bottom};
    node->prev = out_.last_;
    if (out_.last_)
        out_.last_->next = node;
    else
        out_.first_ = node;
    out_.last_ = node;
    if (!bandStart_) bandStart_ = node;
}

void RegionBuilder::endBand() {
    // A band that received no rectangles leaves previousBand_ alone; the rows it skipped make the
    // next sameEdges test fail.
    if (!bandStart_) return;
    if (previousBand_ && sameEdges(previousBand_, bandStart_)) {
        // Rows 0 to 10 followed by 10 to 15 with equal edges become 0 to 15. The bottom is read
        // before the new nodes are released.
        const int32_t bottom = bandStart_->rect.bottom;
        for (RegionNode* node = previousBand_; node != bandStart_; node = node->next)
            node->rect.bottom = bottom;
        releaseFrom(bandStart_);
    } else {
        previousBand_ = bandStart_;
    }
    bandStart_ = nullptr;
}

void RegionBuilder::copyBand(const RegionNode* begin, const RegionNode* end, int32_t top, int32_t bottom) {
    // The walk may ask for rows that are already used up, which must not produce empty rectangles.
    if (top >= bottom) return;
    beginBand();
    for (const RegionNode* node = begin; node != end; node = node->next)
        append(node->rect.left, top, node->rect.right, bottom);
    endBand();
}

void RegionBuilder::finish() {
    out_.updateBounds();
    // The box has to be computed first, since it is read from this node and is all that remains of
    // the region afterwards.
    if (out_.first_ && out_.first_ == out_.last_) releaseFrom(out_.first_);
}

// The upper band runs from upper up to lower, where the lower band begins and runs to the end of the list.
bool RegionBuilder::sameEdges(const RegionNode* upper, const RegionNode* lower) const {
    if (upper->rect.bottom != lower->rect.top) return false;
    const RegionNode* a = upper;
    const RegionNode* b = lower;
    for (; a != lower && b; a = a->next, b = b->next)
        if (a->rect.left != b->rect.left || a->rect.right != b->rect.right) return false;
    // Both bands must run out together; if one has more rectangles, they differ.
    return a == lower && !b;
}

// Cuts the list before node and gives node and everything after it back to the pool.
void RegionBuilder::releaseFrom(RegionNode* node) {
    out_.last_ = node->prev;
    if (node->prev)
        node->prev->next = nullptr;
    else
        out_.first_ = nullptr;
    while (node) {
        RegionNode* next = node->next;
        freeRegionNode(node);
        node = next;
    }
}
