/*
 * Passes button and move events to the shared mouse relay and changes the cursor as the pointer
 * enters and leaves; there is no painting.
 */
#include "kinds/ResizeArea.h"

#include "kinds/MouseRelay.h"

#include "uia/src/FrameworkEvents.h"

#include <new>

ResizeArea::~ResizeArea() = default;

bool ResizeArea::handleEvent(int32_t id, void* data) {
    switch (id) {
    case EventMouseButton:
        return relayMouseButton(*this, id, data);
    case EventMouseMove:
        return relayMouseMove(*this, id, data);
    case EventMouseEnter:
        setCursor(cursor_);
        return true;
    case EventMouseLeave:
        resetCursor();
        return true;
    default:
        return false;
    }
}

const char* resizeAreaKindName() {
    return ResizeArea::kind;
}

Control* createResizeArea() {
    // nothrow makes a failed allocation return null instead of throwing.
    return new (std::nothrow) ResizeArea;
}
