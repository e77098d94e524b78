#pragma once
// What a framework window paints with: while attached it stands for the window's client area on the window
// back-end, and during a paint it knows the rectangle to repaint. The user interface draws into a Picture
// and shows it with drawPicture. Owned by the window implementation; GUI thread only.

#include "platform/video/VideoBackend.h"
#include "uia/src/Picture.h"
#include "uia/src/PictureGeometry.h"

#include <cstdint>

class Painter {
public:
    Painter() = default;
    virtual ~Painter() = default;
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void attach(platform::VideoBackend& backend, platform::WindowHandle window);
    // Ends any paint and returns the window that was attached (kNoWindow when none).
    platform::WindowHandle detach();
    bool isAttached() const { return backend_ != nullptr; }
    platform::WindowHandle window() const { return window_; }

    // The paint in progress and its client rectangle; drawPicture draws only between these two.
    void setPaintRect(const Rect& rect);
    void clearPaintRect() { painting_ = false; }
    bool isPainting() const { return painting_; }

    // Copies the paint rectangle of the picture 1:1 to the same place of the client area (the whole picture
    // when the rectangle's right or bottom is 0); alpha is ignored. Returns how many picture rows that
    // rectangle covers, 0 when no paint is in progress or the picture has no pixels.
    int32_t drawPicture(const Picture& picture);

private:
    platform::VideoBackend* backend_ = nullptr;
    platform::WindowHandle window_ = platform::kNoWindow;
    bool painting_ = false;
    Rect paintRect_;
};
