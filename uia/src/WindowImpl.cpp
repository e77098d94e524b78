/*
 * Holds the parts of a window implementation that do not depend on its kind: geometry derived from
 * getRect and clientToScreen, and the way an event travels. sendEvent offers an event to a running
 * drag, then to the owner, then to the module if asked, and stops at the first that takes it.
 */
#include "uia/src/WindowImpl.h"

#include "uia/src/ApplicationEntry.h"
#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/Module.h"
#include "uia/src/RegionView.h"
#include "uia/src/Window.h"

#include "gp/src/Common/MessageBox.h"

#include <new>

void WindowImpl::invalidateRegion(const RegionView& region) {
    const void* node = region.viewFirst();
    if (!node) {
        Rect bounds = region.viewBounds();
        if (!bounds.isEmpty()) invalidateRect(bounds);
        return;
    }
    // The bounding box is not used here, so gaps between the rectangles are not repainted.
    for (; node; node = region.viewNext(node))
        invalidateRect(region.viewRect(node));
}

Point WindowImpl::getPosition(bool client) {
    Rect rect;
    getRect(rect, client);
    return {rect.left, rect.top};
}

WindowSize WindowImpl::getSize(bool client) {
    Rect rect;
    getRect(rect, client);
    return {rect.width(), rect.height()};
}

void WindowImpl::clientRectToScreen(Rect& rect) {
    Point topLeft{rect.left, rect.top}, bottomRight{rect.right, rect.bottom};
    // Mapping the two corners is enough, because a rectangle's other corners share their
    // coordinates.
    clientToScreen(topLeft);
    clientToScreen(bottomRight);
    rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void WindowImpl::forgetOwner() {
    owner_ = nullptr;
    deleteOwner_ = false;
}

namespace {

bool dragTakes(Window* window, int32_t id, void* data) {
    // Without a drag, or for ids below 1000, the event goes on to the owner untouched.
    if (!isDragActive() || id < 1000) return false;
    if (id >= EventMouseButton && id < 1100) return dragMouseEvent(window, id, data);
    // Bits outside keyCodeMask do not count in the comparison, and a key event without data is not
    // looked into.
    if (id == EventKeyDown && data && (static_cast<KeyDownEventData*>(data)->keyCode & keyCodeMask) == 1) {
        endDrag();
        return true;
    }
    return false;
}

} // namespace

bool WindowImpl::sendEvent(int32_t id, void* data, bool toModule) {
    try {
        if (dragTakes(owner_, id, data)) return true;
        if (owner_ && owner_->event(id, data)) return true;
        if (!toModule) return false;
        Module* module = currentModule();
        return module && module->event(id, data);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("Cannot process GUI event!");
        return false;
    }
}
