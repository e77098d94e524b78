#pragma once
// Windows of the framework's own window classes. A FrameWindow is created as a top-level window or as a
// child (a rectangle inside its parent, which the widget toolkit's form client window is); a ModuleWindow
// hands drag events, its destruction and its close request to the current module. GUI thread only; the
// creator owns the object.

#include "uia/src/Window.h"
#include "uia/src/WindowSpec.h"

class FrameWindow : public Window {
public:
    // A top-level window: frameless with FrameNone, resizable unless FrameFixed. False when it exists already
    // or the system refuses.
    bool create(const WindowSpec& spec);
    // A visible child of the spec's parent (SpecParent), at the spec's position and size (its parent's
    // whole client area without them).
    bool createChild(const WindowSpec& spec);
};

class ModuleWindow : public FrameWindow {
public:
    // Drag events go to the module's dispatch; the window's end ends the module's loop; a close request asks
    // the module's EventQueryQuit.
    bool handleEvent(int32_t id, void* data) override;
};
