#pragma once
// The program's invisible drag handle ("Selvane.ResizeArea"), such as the main window's resize corner: it
// draws nothing, shows its cursor while the pointer is over it, and passes mouse buttons, and drags after a
// left press, to its listeners as NotifyValueChanged {event, mouse record}. The record is the common control
// part only. GUI thread only; the form owns the area.

#include "xgl/src/Control.h"

class ResizeArea : public Control {
public:
    static constexpr const char* kind = "Selvane.ResizeArea";

    ResizeArea() = default;
    ~ResizeArea() override;

    bool handleEvent(int32_t id, void* data) override;
    bool isTransparent() const override { return true; }

    // The cursor shown while the pointer is over the area (null: the window's arrow).
    void setHoverCursor(const Cursor* cursor) { cursor_ = cursor; }
    const Cursor* hoverCursor() const { return cursor_; }

private:
    const Cursor* cursor_ = nullptr;
};

const char* resizeAreaKindName();
// Null when memory is short.
Control* createResizeArea();
