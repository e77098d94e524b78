/*
 * Sets, copies, moves and shifts a pixel region that is held either as a bare box or as a list of
 * pooled nodes with a box around it. Nodes that are no longer needed go back to the pool through
 * freeNodes, while take hands a list over without copying it. Copying and moving first test
 * isSimple, so a region with a single node arrives as a box alone. updateBounds derives the box
 * from the nodes and relies on their sorted order.
 */
#include "xgl/src/Region.h"

#include "xgl/src/RegionPool.h"

#include <algorithm>

namespace {

void freeNodes(RegionNode* node) {
    while (node) {
        RegionNode* next = node->next;
        freeRegionNode(node);
        node = next;
    }
}

// Gives empty regions one form, all zeros, whatever coordinates the empty rectangle had.
Rect normalised(const Rect& rect) {
    return rect.isEmpty() ? Rect{} : rect;
}

} // namespace

void Region::setBounds(const Rect& rect) {
    clear();
    bounds_ = normalised(rect);
}

void Region::clear() {
    freeNodes(first_);
    first_ = last_ = nullptr;
    bounds_ = Rect{};
}

void Region::assign(Region& to) const {
    if (&to == this) return;
    if (isSimple()) {
        to.setBounds(bounds_);
        return;
    }
    RegionNode* target = to.first_;
    RegionNode* lastWritten = nullptr;
    for (const RegionNode* node = first_; node; node = node->next) {
        if (!target) {
            target = allocateRegionNode();
            target->prev = lastWritten;
            if (lastWritten)
                lastWritten->next = target;
            else
                to.first_ = target;
        }
        target->rect = node->rect;
        lastWritten = target;
        // Kept up to date at each node, so the list still has a correct end if a later allocation
        // throws.
        to.last_ = target;
        target = target->next;
    }
    // A region that is not simple has at least two nodes, so lastWritten is set here. Copying 3
    // nodes over 5 cuts the list after the third and frees the other two.
    lastWritten->next = nullptr;
    freeNodes(target);
    to.bounds_ = bounds_;
}

void Region::take(Region& from) {
    if (&from == this) return;
    clear();
    if (from.isSimple()) {
        bounds_ = normalised(from.bounds_);
        from.clear();
        return;
    }
    first_ = from.first_;
    last_ = from.last_;
    bounds_ = from.bounds_;
    // Ownership has moved, so from must let go of the nodes or its destructor would free them as
    // well.
    from.first_ = from.last_ = nullptr;
    from.bounds_ = Rect{};
}

void Region::offset(int32_t dx, int32_t dy) {
    if (isEmpty()) return;
    auto move = [dx, dy](Rect& r) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    };
    move(bounds_);
    for (RegionNode* node = first_; node; node = node->next)
        move(node->rect);
}

void Region::updateBounds() {
    if (!first_) {
        bounds_ = normalised(bounds_);
        return;
    }
    // Bands are sorted, so only left and right need the whole walk.
    Rect box{first_->rect.left, first_->rect.top, first_->rect.right, last_->rect.bottom};
    for (const RegionNode* node = first_->next; node; node = node->next) {
        box.left = std::min(box.left, node->rect.left);
        box.right = std::max(box.right, node->rect.right);
    }
    bounds_ = box;
}
