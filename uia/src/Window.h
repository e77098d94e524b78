#pragma once
// A top-level system window of the window layer: created on the window back-end, shown, invalidated and
// destroyed. Destroying the current module's main window ends the module's loop. GUI thread only; the
// object owns its system window.

#include "uia/src/EventReceiver.h"

#include "platform/video/VideoBackend.h"

class Window : public EventReceiver {
public:
    Window() = default;
    ~Window() override;

    // False when the back-end is missing or refuses the window, or this object has one already.
    bool create(const platform::WindowDesc& desc);
    // Sends EventWindowDestroyed, then destroys the system window; nothing when there is none.
    virtual void destroy();

    void show(bool visible = true);
    // Marks part of the client area (null: all of it) for a paint.
    void invalidate(const platform::VideoRect* rect = nullptr);

    platform::WindowHandle handle() const { return handle_; }
    bool isCreated() const { return handle_ != platform::kNoWindow; }

private:
    platform::WindowHandle handle_ = platform::kNoWindow;
};
