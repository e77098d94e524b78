/*
 * Checks regions in two independent ways. PixelSet replays set operations one pixel at a time on a
 * small grid, and PixelSet::of turns a region into the same form so that both can be compared.
 * regionFault ignores which pixels are covered and inspects the node list itself: links first,
 * then bands, then the bounding box, stopping at the first fault. A region without nodes stands
 * for its bounds alone, and both ways treat it so.
 */
#include "RegionOracle.h"

#include <algorithm>
#include <stdexcept>

void PixelSet::add(const Rect& r, bool value) {
    // Throws rather than clips, since a clipped rectangle would make the comparison pass or fail
    // for the wrong reason.
    if (r.left < 0 || r.top < 0 || r.right > oracleSize || r.bottom > oracleSize)
        throw std::out_of_range("rectangle off the oracle grid");
    // Right and bottom are exclusive: 0,0,2,1 sets the two pixels (0,0) and (1,0).
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            pixels_[y * oracleSize + x] = value;
}

bool PixelSet::empty() const {
    return std::none_of(pixels_.begin(), pixels_.end(), [](bool p) { return p; });
}

PixelSet PixelSet::operator|(const PixelSet& o) const {
    PixelSet out;
    for (size_t i = 0; i < pixels_.size(); ++i)
        out.pixels_[i] = pixels_[i] || o.pixels_[i];
    return out;
}

PixelSet PixelSet::operator&(const PixelSet& o) const {
    PixelSet out;
    for (size_t i = 0; i < pixels_.size(); ++i)
        out.pixels_[i] = pixels_[i] && o.pixels_[i];
    return out;
}

PixelSet PixelSet::operator-(const PixelSet& o) const {
    PixelSet out;
    for (size_t i = 0; i < pixels_.size(); ++i)
        out.pixels_[i] = pixels_[i] && !o.pixels_[i];
    return out;
}

int PixelSet::classify(const Rect& r) const {
    bool in = false;
    bool out = false;
    // The loops stay on the grid because at does no range check; the part of r outside is
    // accounted for below.
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, oracleSize); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, oracleSize); ++x)
            (at(x, y) ? in : out) = true;
    // Pixels of r off the grid are never set.
    if (r.left < 0 || r.top < 0 || r.right > oracleSize || r.bottom > oracleSize) out = true;
    // An empty r visits no pixel and so counts as none set. With 0,0,4,4 set, asking for 2,2,6,6
    // finds 4 set and 12 unset pixels and answers 2.
    if (!in) return 1;
    return out ? 2 : 0;
}

PixelSet PixelSet::of(const Region& region) {
    PixelSet set;
    // No nodes means a region of one rectangle, held in its bounds, or an empty region when those
    // are empty.
    if (!region.first()) {
        if (!region.bounds().isEmpty()) set.add(region.bounds());
        return set;
    }
    for (const RegionNode* node = region.first(); node; node = node->next)
        set.add(node->rect);
    return set;
}

namespace {

std::string text(const Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::string linkFault(const Region& region) {
    const RegionNode* previous = nullptr;
    for (const RegionNode* node = region.first(); node; node = node->next) {
        if (node->prev != previous) return "broken back link at " + text(node->rect);
        previous = node;
    }
    // Also catches a last pointer that stops short of the final node or points past it.
    if (previous != region.last()) return "last does not end the list";
    return "";
}

// Each band: one top and bottom, sorted, neither overlapping nor touching; bands sorted, apart, not
// mergeable.
std::string bandFault(const Region& region) {
    const RegionNode* previousBand = nullptr;
    for (const RegionNode* band = region.first(); band;) {
        const RegionNode* node = band;
        // Walks one band; afterwards node is the first node of the next band, or null at the end
        // of the list.
        for (; node && node->rect.top == band->rect.top; node = node->next) {
            if (node->rect.isEmpty()) return "empty rectangle " + text(node->rect);
            if (node->rect.bottom != band->rect.bottom) return "band with two bottoms at " + text(node->rect);
            // Equality is a fault too: 0..5 followed by 5..9 should have been the single span
            // 0..9.
            if (node != band && node->prev->rect.right >= node->rect.left)
                return "touching or unsorted rectangles at " + text(node->rect);
        }
        if (previousBand) {
            if (previousBand->rect.bottom > band->rect.top) return "overlapping bands at " + text(band->rect);
            // Bands may touch vertically as long as their spans differ. 0,0,5,2 above 0,2,5,4 is a
            // fault, since both fit in 0,0,5,4.
            if (previousBand->rect.bottom == band->rect.top) {
                const RegionNode* a = previousBand;
                const RegionNode* b = band;
                for (; a != band && b != node; a = a->next, b = b->next)
                    if (a->rect.left != b->rect.left || a->rect.right != b->rect.right) break;
                // Both walks reaching their end together means equal spans and an equal number of
                // them; a shorter band or a differing span leaves one of them early.
                if (a == band && b == node) return "uncoalesced bands at " + text(band->rect);
            }
        }
        previousBand = band;
        band = node;
    }
    return "";
}

Rect boxOfNodes(const Region& region) {
    // Needs at least one node; regionFault has dealt with the empty list before calling this.
    Rect box = region.first()->rect;
    for (const RegionNode* node = region.first(); node; node = node->next) {
        box.left = std::min(box.left, node->rect.left);
        box.top = std::min(box.top, node->rect.top);
        box.right = std::max(box.right, node->rect.right);
        box.bottom = std::max(box.bottom, node->rect.bottom);
    }
    return box;
}

} // namespace

std::string regionFault(const Region& region) {
    if (!region.first()) {
        if (region.last()) return "last without first";
        // Empty regions must share one form, so an empty box such as 3,3,3,3 is reported.
        if (region.bounds().isEmpty() && !(region.bounds() == Rect{})) return "empty box not 0,0,0,0";
        return "";
    }
    // Links come first because bandFault reads node->prev and would judge the wrong neighbour on a
    // broken list.
    std::string fault = linkFault(region);
    if (fault.empty()) fault = bandFault(region);
    if (fault.empty() && !(boxOfNodes(region) == region.bounds()))
        fault = "box " + text(region.bounds()) + " is not the nodes' " + text(boxOfNodes(region));
    return fault;
}

int nodeCount(const Region& region) {
    int count = 0;
    for (const RegionNode* node = region.first(); node; node = node->next)
        ++count;
    return count;
}
