#pragma once
// The child windows of the back-ends: handles (from 0x80000000 up, apart from top-level handles) that stand
// for a rectangle inside a top-level window's client area. A paint of a child is a clipped, shifted paint of
// its top-level window. GUI thread only.

#include "platform/video/VideoEvent.h"
#include "platform/video/VideoRect.h"

#include <map>

namespace platform {

class ChildWindowTable {
public:
    static bool isChild(WindowHandle handle) { return (handle & kChildBit) != 0; }

    WindowHandle add(WindowHandle topLevel, const VideoRect& rect);
    bool setRect(WindowHandle child, const VideoRect& rect);
    void remove(WindowHandle child);
    void removeChildrenOf(WindowHandle topLevel);
    // The top-level window and the child's rectangle in it; false for an unknown child.
    bool find(WindowHandle child, WindowHandle& topLevel, VideoRect& rect) const;

private:
    static constexpr WindowHandle kChildBit = 0x80000000u;
    struct Entry {
        WindowHandle topLevel;
        VideoRect rect;
    };
    std::map<WindowHandle, Entry> entries_;
    WindowHandle next_ = kChildBit | 1u;
};

// A copy into a child at (destX, destY) of srcRect, clipped to the child and moved into top-level client
// pixels; false when nothing of it lies inside the child.
bool childBlit(const VideoRect& child, int& destX, int& destY, VideoRect& srcRect);

} // namespace platform
