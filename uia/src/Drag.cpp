/*
 * Tracks a single drag in one shared state, from beginDrag to endDrag. Mouse moves go to dragOver,
 * which asks the window for a drop target and updates the cursor; releasing the button runs
 * dragDrop, dragFinish and endDrag in that order. Receivers that go away must be passed to
 * forgetDragReceiver, because the state holds plain pointers to them.
 */
#include "uia/src/Drag.h"

#include "uia/src/Cursor.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/Window.h"

namespace {

struct DragState {
    bool active = false;
    DragInfo info;
    DropState drop;
    Window* cursorWindow = nullptr;
};

DragState drag;

// Tells the modes in which the source window holds the mouse capture, and so is the one window
// whose mouse events drive the drag.
bool ownsCapture() {
    return drag.info.mode == DragSource || drag.info.mode == DragSourceAlt;
}

void releaseSourceCapture() {
    if (ownsCapture() && drag.info.sourceWindow && drag.info.sourceWindow->hwnd())
        drag.info.sourceWindow->releaseMouse();
}

} // namespace

void beginDrag(const DragInfo& info) {
    drag.info = info;
    drag.active = true;
    // Fallbacks are looked up at each start and stay null while the system cursors are not loaded.
    if (!drag.info.acceptCursor) drag.info.acceptCursor = systemCursor(CursorKind::Hand);
    if (!drag.info.refuseCursor) drag.info.refuseCursor = systemCursor(CursorKind::No);
    drag.drop = DropState{info.type, info.payload, 0, info.x, info.y, nullptr, nullptr};
    if (info.mode != DragShellDrop && info.sourceWindow) {
        info.sourceWindow->setCursor(drag.info.acceptCursor);
        if (info.mode != DragModal) info.sourceWindow->captureMouse();
    }
    drag.cursorWindow = nullptr;
}

void endDrag() {
    if (!drag.active) return;
    releaseSourceCapture();
    drag.active = false;
    setDragCursor(drag.info.sourceWindow, nullptr);
    // This deletes the payload given to beginDrag, not one the source supplied later through
    // EventDragGetData, which is kept in drag.drop alone.
    if (drag.info.deletePayload) delete static_cast<DragPayload*>(drag.info.payload);
    drag.info.payload = nullptr;
    drag.info.deletePayload = false;
    drag.drop.payload = nullptr;
}

bool isDragActive() {
    return drag.active;
}

bool isModalDrag() {
    return drag.active && drag.info.mode == DragModal;
}

const DropState& currentDropState() {
    return drag.drop;
}

bool dragMouseEvent(Window* window, int32_t id, void* record) {
    if (!window || !drag.active || !record || drag.info.mode == DragShellDrop) return false;
    if (ownsCapture() && window != drag.info.sourceWindow) return false;
    if (id == EventMouseButton) {
        if (static_cast<MouseButtonEventData*>(record)->action == MouseActionUp) {
            // The payload must outlive both notifications, so endDrag comes last. Without a target
            // dragDrop does nothing, but the drag still finishes and ends.
            dragDrop(window);
            dragFinish(window);
            endDrag();
        }
        return true;
    }
    if (id == EventMouseMove) {
        auto* move = static_cast<MouseMoveEventData*>(record);
        return dragOver(window, move->x, move->y);
    }
    return false;
}

bool dragOver(Window* window, int32_t x, int32_t y) {
    if (!window || !window->hwnd()) return false;
    // No button is down any more, so the release went unseen here; the drag ends without a drop.
    if (drag.info.mode == DragModal && mouseButtonState() == 0) {
        endDrag();
        return true;
    }
    EventReceiver* previous = drag.drop.target;
    drag.drop.x = x;
    drag.drop.y = y;
    // The target is cleared before each query, so a receiver has to claim the drop again on every
    // move. If the claim passes from one receiver to another, or to none, the previous one gets
    // EventDragLeave.
    drag.drop.target = nullptr;
    drag.drop.cursor = nullptr;
    bool result = window->event(EventDragOver, &drag.drop);
    if (previous && previous != drag.drop.target) {
        DragEventData leave{drag.drop.type, drag.drop.payload, 0};
        previous->event(EventDragLeave, &leave);
    }
    const Cursor* cursor = drag.info.refuseCursor;
    if (drag.drop.target) cursor = drag.drop.cursor ? drag.drop.cursor : drag.info.acceptCursor;
    setDragCursor(window, cursor);
    return result;
}

bool dragDrop(Window* window) {
    if (!window || !window->hwnd() || !drag.drop.target) return false;
    // The source may replace the payload and the flag at this point, so data can be produced only
    // once a drop really happens.
    if (EventReceiver* source = drag.info.sourceReceiver) {
        DragEventData get{drag.drop.type, drag.drop.payload, 0};
        source->event(EventDragGetData, &get);
        drag.drop.payload = get.payload;
        drag.drop.flag = get.flag;
    }
    setDragCursor(window, systemCursor(CursorKind::Wait));
    releaseSourceCapture();
    // The target works on a copy: changes it makes to the record do not reach dragFinish.
    DropState dropped = drag.drop;
    dropped.cursor = nullptr;
    drag.drop.target->event(EventDrop, &dropped);
    return true;
}

bool dragFinish(Window* window) {
    if (!window || !window->hwnd()) return false;
    DragEventData finished{drag.drop.type, drag.drop.payload, 0};
    window->event(EventDragFinished, &finished);
    Window* source = drag.info.sourceWindow;
    // Window, source window and source receiver can be the same object; the comparisons make sure
    // each is notified once.
    if (source && source != window) source->event(EventDragFinished, &finished);
    EventReceiver* receiver = drag.info.sourceReceiver;
    if (receiver && receiver != window && receiver != source) receiver->event(EventDragFinished, &finished);
    return true;
}

void setDragCursor(Window* window, const Cursor* cursor) {
    Window* remembered = drag.cursorWindow;
    // The source window is not remembered, as endDrag resets its cursor itself. Moving from window
    // B to window C resets B and remembers C.
    if (window != drag.info.sourceWindow) drag.cursorWindow = window;
    if (remembered && remembered != window) remembered->resetCursor();
    if (!window) return;
    if (cursor)
        window->setCursor(cursor);
    else
        window->resetCursor();
}

void forgetDragReceiver(const EventReceiver* receiver) {
    if (!receiver) return;
    if (drag.cursorWindow == receiver) drag.cursorWindow = nullptr;
    if (drag.drop.target == receiver) drag.drop.target = nullptr;
    bool wasSource = drag.info.sourceWindow == receiver || drag.info.sourceReceiver == receiver;
    // Cleared before endDrag runs, so that ending the drag makes no call into the receiver being
    // forgotten. Losing either source ends the drag, whereas losing a target only clears the
    // claim.
    if (drag.info.sourceWindow == receiver) drag.info.sourceWindow = nullptr;
    if (drag.info.sourceReceiver == receiver) drag.info.sourceReceiver = nullptr;
    if (wasSource) endDrag();
}
