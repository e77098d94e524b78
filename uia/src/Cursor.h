#pragma once
// The system cursors the windows, the drag and the widget toolkit show: loaded once at the window layer's
// start, forgotten at its stop. A cursor handle is a pointer to one of them. GUI thread only.

#include "platform/video/VideoGeometry.h"

enum class CursorKind {
    Arrow,
    Cross,
    Hand,
    IBeam,
    No,
    SizeAll,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    UpArrow,
    Wait
};

class Cursor {
public:
    explicit Cursor(platform::VideoCursor shape) : shape_(shape) {}
    platform::VideoCursor shape() const { return shape_; }

private:
    platform::VideoCursor shape_;
};

// True (loading twice changes nothing).
bool loadCursors();
void releaseCursors();
// The cursor of that kind; null while the cursors are not loaded.
const Cursor* systemCursor(CursorKind kind);
// Shows the cursor now (null: the arrow).
void showCursor(const Cursor* cursor);
