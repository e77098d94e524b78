#pragma once
// The application's main window, and the implementations of host frames: a top-level frame that keeps one
// hosted child window sized to its width when it is resized. GUI thread only.

#include "uia/src/FrameWindow.h"
#include "uia/src/FrameWindowImpl.h"

class MainFrame : public ModuleWindow {
public:
    // Creates the frame (frameless with FrameNone, fixed with FrameFixed) and makes it the current module's
    // main window. It is not shown; its creator shows it.
    bool create(const WindowSpec& spec);
};

class HostFrameImpl : public FrameWindowImpl {
public:
    using FrameWindowImpl::FrameWindowImpl;

    // A size that is not a minimise goes to onResize first.
    intptr_t defaultProc(WindowMessage& message) override;
    virtual bool onResize(int32_t width, int32_t height) = 0;

    Window* hostedChild() const { return hostedChild_; }
    void setHostedChild(Window* child) { hostedChild_ = child; }

private:
    Window* hostedChild_ = nullptr;
};

class MainFrameImpl : public HostFrameImpl {
public:
    using HostFrameImpl::HostFrameImpl;

    // A visible hosted child gets the new width and keeps its height; the frame hears EventResized.
    bool onResize(int32_t width, int32_t height) override;
};
