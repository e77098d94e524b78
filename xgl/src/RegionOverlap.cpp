/*
 * Turns the rectangles of a and b that share one band into the output rectangles of that band, for
 * union, intersection and subtraction. Each function walks both node lists once from left to
 * right, so both must be ordered by left edge; aEnd and bEnd are exclusive. Output is appended in
 * the same order, between beginBand and endBand.
 */
#include "xgl/src/RegionBands.h"

#include <algorithm>

void unionOverlap(RegionBuilder& out, const RegionNode* a, const RegionNode* aEnd, const RegionNode* b,
                  const RegionNode* bEnd, int32_t top, int32_t bottom) {
    out.beginBand();
    bool open = false;
    int32_t left = 0;
    int32_t right = 0;
    while (a != aEnd || b != bEnd) {
        // A reference to the list pointer with the smaller left edge, so that advancing next
        // advances that list itself. On a tie a goes first.
        const RegionNode*& next = (b == bEnd || (a != aEnd && a->rect.left <= b->rect.left)) ? a : b;
        const Rect& r = next->rect;
        next = next->next;
        // Touching rectangles are joined as well as overlapping ones: 0 to 5 followed by 5 to 9
        // comes out as 0 to 9.
        if (open && r.left <= right) {
            right = std::max(right, r.right);
            continue;
        }
        if (open) out.append(left, top, right, bottom);
        open = true;
        left = r.left;
        right = r.right;
    }
    if (open) out.append(left, top, right, bottom);
    out.endBand();
}

void intersectOverlap(RegionBuilder& out, const RegionNode* a, const RegionNode* aEnd, const RegionNode* b,
                      const RegionNode* bEnd, int32_t top, int32_t bottom) {
    out.beginBand();
    while (a != aEnd && b != bEnd) {
        const int32_t left = std::max(a->rect.left, b->rect.left);
        const int32_t right = std::min(a->rect.right, b->rect.right);
        if (left < right) out.append(left, top, right, bottom);
        const int32_t aRight = a->rect.right;
        const int32_t bRight = b->rect.right;
        // The rectangle that ends first can meet nothing more, and both move on when they end
        // together. The right edges were copied because a may already have advanced when b is
        // tested.
        if (aRight <= bRight) a = a->next;
        if (bRight <= aRight) b = b->next;
    }
    out.endBand();
}

// Each rectangle of a's band loses what b's rectangles cover of it; x is how far the current one is used up.
void subtractOverlap(RegionBuilder& out, const RegionNode* a, const RegionNode* aEnd, const RegionNode* b,
                     const RegionNode* bEnd, int32_t top, int32_t bottom) {
    out.beginBand();
    int32_t x = a != aEnd ? a->rect.left : 0;
    auto nextA = [&] {
        a = a->next;
        if (a != aEnd) x = a->rect.left;
    };
    while (a != aEnd && b != bEnd) {
        const Rect& ra = a->rect;
        const Rect& rb = b->rect;
        if (rb.right <= x) {
            b = b->next;
        } else if (rb.left <= x) {
            // Nothing of a is visible before b here. When b reaches the end of a's rectangle only
            // a advances, since the same b may also cover the start of the next one.
            x = rb.right;
            if (x >= ra.right)
                nextA();
            else
                b = b->next;
        } else if (rb.left < ra.right) {
            // With a from 0 to 10 and b from 3 to 5, this emits 0 to 3 and moves x to 5; once b
            // runs out, the loop below emits 5 to 10.
            out.append(x, top, rb.left, bottom);
            x = rb.right;
            if (x >= ra.right)
                nextA();
            else
                b = b->next;
        } else {
            if (ra.right > x) out.append(x, top, ra.right, bottom);
            nextA();
        }
    }
    while (a != aEnd) {
        if (a->rect.right > x) out.append(x, top, a->rect.right, bottom);
        nextA();
    }
    out.endBand();
}
