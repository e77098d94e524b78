#pragma once
// The one drag of the process: a drag between the program's windows started by a control, or a drop of
// files from the desktop. Both send the same events: EventDragOver asks the window under the pointer,
// EventDragLeave tells a target that stopped accepting, EventDragGetData lets the source fill in the
// payload, EventDrop goes to the accepting target and EventDragFinished to everybody involved. Drag types
// are bit values of one registered word; the program's own types are registered by name. GUI thread only.

#include "uia/src/DragPayload.h"

#include <cstdint>

class Cursor;
class EventReceiver;
class Window;

constexpr uint32_t DragTypeFiles = 0x8000;

enum DragMode : int32_t {
    DragShellDrop = 0,
    DragModal = 1,  // any window's mouse events drive it, no capture
    DragSource = 2, // driven by the source window, which takes the capture
    DragSourceAlt = 3,
};

struct DragInfo {
    int32_t mode = DragSource;
    uint32_t type = 0;
    Window* sourceWindow = nullptr;
    int32_t reserved = 0;
    EventReceiver* sourceReceiver = nullptr; // gets EventDragGetData and EventDragFinished
    int32_t x = 0;
    int32_t y = 0;
    void* payload = nullptr;
    bool deletePayload = false; // then payload must be a DragPayload* (see setOwnedPayload)
    int32_t reserved2[4] = {};
    const Cursor* acceptCursor = nullptr; // null: the hand
    const Cursor* refuseCursor = nullptr; // null: the slashed circle

    // A payload the drag deletes at its end.
    void setOwnedPayload(DragPayload* object) {
        payload = object;
        deletePayload = true;
    }
};

// The record of EventDragOver and EventDrop (for EventDrop the cursor is always null).
struct DropState {
    uint32_t type = 0;
    void* payload = nullptr;
    uint8_t flag = 0; // set by the source in EventDragGetData
    int32_t x = 0;    // the pointer in the receiving window's client pixels
    int32_t y = 0;
    EventReceiver* target = nullptr; // an accepting receiver stores itself here
    const Cursor* cursor = nullptr;  // a receiver may store the cursor to show; null: the accept cursor
};

// The record of EventDragLeave, EventDragGetData and EventDragFinished; the source answers
// EventDragGetData by replacing payload and flag.
struct DragEventData {
    uint32_t type = 0;
    void* payload = nullptr;
    uint8_t flag = 0;
};

// allocateDragType: id = the lowest bit of the low 24 that the word lacks (0 when none is left), and the
// word gains it. registerDragType: the word
// gains the id. The named forms give the id a name keeps (a new one on first use).
uint32_t allocateDragType();
uint32_t registerDragType(uint32_t id);
uint32_t allocateDragType(const char* name);
uint32_t registerDragType(const char* name);
bool hasDragTypes();
// Forgets every type (the window layer's stop, tests).
void resetDragTypes();

void beginDrag(const DragInfo& info);
void endDrag();
bool isDragActive();
bool isModalDrag();
// A mouse event of a window while a drag runs; true consumes it.
bool dragMouseEvent(Window* window, int32_t id, void* record);
bool dragOver(Window* window, int32_t x, int32_t y);
bool dragDrop(Window* window);
bool dragFinish(Window* window);
void setDragCursor(Window* window, const Cursor* cursor);
// The drop state of the running drag (tests and the shell drop).
const DropState& currentDropState();
// A receiver is going away (its destructor): the drag stops pointing at it, and a drag whose source it was
// ends.
void forgetDragReceiver(const EventReceiver* receiver);
