/*
 * Maps each child handle to its top-level window and a rectangle there, and turns a copy into such
 * a rectangle into a copy into the top-level window. The rectangle that find returns is the one
 * childBlit clips against. Handles are handed out in rising order, so a removed child's handle
 * stays unknown instead of naming a newer child.
 */
#include "platform/video/ChildWindowTable.h"

#include <algorithm>
#include <cstdint>

namespace platform {

WindowHandle ChildWindowTable::add(WindowHandle topLevel, const VideoRect& rect) {
    if (next_ == 0) return kNoWindow; // all handles used once: never hand one out twice
    WindowHandle handle = next_++;
    entries_[handle] = Entry{topLevel, rect};
    return handle;
}

bool ChildWindowTable::setRect(WindowHandle child, const VideoRect& rect) {
    auto it = entries_.find(child);
    if (it == entries_.end()) return false;
    it->second.rect = rect;
    return true;
}

void ChildWindowTable::remove(WindowHandle child) {
    entries_.erase(child);
}

void ChildWindowTable::removeChildrenOf(WindowHandle topLevel) {
    std::erase_if(entries_, [topLevel](const auto& entry) { return entry.second.topLevel == topLevel; });
}

bool ChildWindowTable::find(WindowHandle child, WindowHandle& topLevel, VideoRect& rect) const {
    auto it = entries_.find(child);
    if (it == entries_.end()) return false;
    topLevel = it->second.topLevel;
    rect = it->second.rect;
    return true;
}

// With a child {10, 20, 110, 70}, a 20 by 20 source at the origin and destination (-5, 0), five
// columns fall off the left: srcRect becomes {5, 0, 20, 20} and the destination (10, 20).
bool childBlit(const VideoRect& child, int& destX, int& destY, VideoRect& srcRect) {
    // 64-bit arithmetic: callers may pass any int.
    int64_t left = std::max<int64_t>(destX, 0);
    int64_t top = std::max<int64_t>(destY, 0);
    int64_t srcWidth = int64_t{srcRect.right} - srcRect.left;
    int64_t srcHeight = int64_t{srcRect.bottom} - srcRect.top;
    int64_t right = std::min<int64_t>(int64_t{destX} + srcWidth, child.width());
    int64_t bottom = std::min<int64_t>(int64_t{destY} + srcHeight, child.height());
    // Nothing is written before this test, so on false the caller's values are unchanged.
    if (right <= left || bottom <= top) return false;
    int64_t srcLeft = int64_t{srcRect.left} + (left - destX);
    int64_t srcTop = int64_t{srcRect.top} + (top - destY);
    srcRect = {static_cast<int>(srcLeft), static_cast<int>(srcTop), static_cast<int>(srcLeft + right - left),
               static_cast<int>(srcTop + bottom - top)};
    destX = static_cast<int>(left + child.left);
    destY = static_cast<int>(top + child.top);
    return true;
}

} // namespace platform
