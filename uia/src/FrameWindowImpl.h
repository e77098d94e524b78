#pragma once
// The implementation of a window of one of the framework's window classes: its creation from a WindowSpec,
// its Painter and background, and the window procedure that turns the window system's messages into
// framework events. GUI thread only.

#include "uia/src/HwndWindowImpl.h"
#include "uia/src/Painter.h"
#include "uia/src/WindowClasses.h"

#include <memory>

struct WindowSpec;

class FrameWindowImpl : public HwndWindowImpl {
public:
    using HwndWindowImpl::HwndWindowImpl;

    // Creates the system window: a child of parent when given (or of the spec's parent window with
    // SpecParent and childStyle), else a top-level window. False when another framework window is being
    // created, or the system refuses; this implementation is then deleted and the owner has none.
    bool create(const WindowSpec& spec, int kind, bool resizable, SystemWindow* parent,
                bool childStyle = false);

    Painter* beginPaint() override;
    void endPaint() override;
    void attach(SystemWindow* window) override;
    intptr_t defaultProc(WindowMessage& message) override;

    // The message table of the framework's windows.
    intptr_t windowProc(WindowMessage& message);

    bool hasBackground() const { return hasBackground_; }
    uint32_t background() const { return background_; }

private:
    intptr_t keyMessage(WindowMessage& message);
    intptr_t paintMessage(WindowMessage& message);
    intptr_t mouseMessage(WindowMessage& message);

    std::unique_ptr<Painter> painter_;
    bool hasBackground_ = false;
    uint32_t background_ = 0;
};

// The procedure of every framework window class: binds the implementation being created on the first
// message, counts the dispatches running on it and deletes it once its window is gone and none runs.
intptr_t windowProcedure(SystemWindow* window, WindowMessage& message);
