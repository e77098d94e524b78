/*
 * Routes each window call by the kind of its handle: a top-level handle goes straight to the
 * back-end's own virtual method, while a child handle is looked up in the child table and served
 * through its top-level window. Coordinates change space on the way: invalidate adds the child's
 * origin, beginPaint subtracts it.
 */
#include "platform/video/VideoBackend.h"

namespace platform {

void VideoBackend::destroyWindow(WindowHandle window) {
    if (ChildWindowTable::isChild(window)) return destroyChildWindow(window);
    // Children go first, so no child entry is left naming a top-level handle that is gone.
    children_.removeChildrenOf(window);
    destroyTopLevel(window);
}

bool VideoBackend::clientSize(WindowHandle window, int& width, int& height) const {
    WindowHandle top;
    VideoRect rect;
    if (!ChildWindowTable::isChild(window)) return topLevelSize(window, width, height);
    if (!children_.find(window, top, rect)) return false;
    width = rect.width();
    height = rect.height();
    return true;
}

WindowHandle VideoBackend::createChildWindow(WindowHandle topLevel, const VideoRect& rect) {
    int width, height;
    // A child cannot be the parent of another child, so one shift always leads to top-level
    // pixels. The size is not used; topLevelSize serves as the test that the window exists.
    if (ChildWindowTable::isChild(topLevel) || !topLevelSize(topLevel, width, height)) return kNoWindow;
    return children_.add(topLevel, rect);
}

void VideoBackend::setChildRect(WindowHandle child, const VideoRect& rect) {
    children_.setRect(child, rect);
}

void VideoBackend::destroyChildWindow(WindowHandle child) {
    children_.remove(child);
}

void VideoBackend::invalidate(WindowHandle window, const VideoRect* rect) {
    WindowHandle top;
    VideoRect child;
    if (!ChildWindowTable::isChild(window)) return invalidateTopLevel(window, rect);
    if (!children_.find(window, top, child)) return;
    VideoRect area = child;
    if (rect) {
        VideoRect local{0, 0, child.width(), child.height()};
        // Clipped in child pixels before the shift, otherwise a rect too large would mark parts of
        // the top-level window outside the child. With a child spanning 100..180 across, a rect of
        // 70..90 is cut to 70..80 and becomes 170..180.
        VideoRect part = intersectRect(*rect, local);
        if (part.empty()) return;
        area = {part.left + child.left, part.top + child.top, part.right + child.left,
                part.bottom + child.top};
    }
    invalidateTopLevel(top, &area);
}

VideoRect VideoBackend::beginPaint(WindowHandle window) {
    WindowHandle top;
    VideoRect child;
    if (!ChildWindowTable::isChild(window)) return topLevelPaintRect(window);
    if (!children_.find(window, top, child)) return {};
    // The paint under way belongs to the top-level window, so the child gets just its overlap, in
    // its own pixels: a paint of 0..150 across and a child of 100..180 give 0..50.
    VideoRect part = intersectRect(topLevelPaintRect(top), child);
    if (part.empty()) return {};
    return {part.left - child.left, part.top - child.top, part.right - child.left, part.bottom - child.top};
}

void VideoBackend::present(WindowHandle window, const uint32_t* pixels, int pictureWidth, int pictureHeight,
                           int strideInPixels, int destX, int destY, const VideoRect& srcRect) {
    WindowHandle top;
    VideoRect child;
    if (!ChildWindowTable::isChild(window))
        return presentTopLevel(window, pixels, pictureWidth, pictureHeight, strideInPixels, destX, destY,
                               srcRect);
    if (!children_.find(window, top, child)) return;
    VideoRect source = srcRect;
    // The picture and its stride go on unchanged; clipping is expressed through the source
    // rectangle and the target point alone.
    if (childBlit(child, destX, destY, source))
        presentTopLevel(top, pixels, pictureWidth, pictureHeight, strideInPixels, destX, destY, source);
}

void VideoBackend::endPaint(WindowHandle window) {
    if (!ChildWindowTable::isChild(window)) endTopLevelPaint(window);
}

} // namespace platform
