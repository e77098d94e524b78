#pragma once
// The window system under the application layer: top-level windows, their pixels on screen, input events and
// the clock that drives the user interface tick. One back-end serves the process: SDL2 (a real window per
// top-level window) or, with SELVANECX_VIDEO=headless, a simulation with injected events, a virtual clock
// and paints captured into a pixel buffer. Every call belongs to the GUI thread, except wake().

#include "platform/video/VideoEvent.h"
#include "platform/video/VideoRect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct WindowDesc {
    std::string title; // UTF-8
    int x = -1;        // screen position; -1 lets the system place the window
    int y = -1;
    int width = 640; // client size in pixels
    int height = 480;
    bool resizable = false;
    bool borderless = false;
};

enum class WaitResult { Event, Deadline };

class VideoBackend {
public:
    static constexpr uint64_t kNoDeadline = UINT64_MAX;

    virtual ~VideoBackend() = default;

    // A new hidden top-level window; kNoWindow when the system refuses one.
    virtual WindowHandle createWindow(const WindowDesc& desc) = 0;
    virtual void destroyWindow(WindowHandle window) = 0;
    virtual void showWindow(WindowHandle window, bool visible) = 0;
    virtual bool isWindowVisible(WindowHandle window) const = 0;
    virtual void setWindowTitle(WindowHandle window, const std::string& title) = 0;
    // Client size in pixels; false for an unknown window.
    virtual bool clientSize(WindowHandle window, int& width, int& height) const = 0;

    // Marks part of the client area for repainting (null: all of it). The back-end hands out a Paint event
    // for the window once no other event waits.
    virtual void invalidate(WindowHandle window, const VideoRect* rect) = 0;
    // The client rectangle of the paint being handled (the rect of the last Paint event of this window);
    // an empty rect when no paint is under way.
    virtual VideoRect beginPaint(WindowHandle window) = 0;
    // Copies srcRect of a 32-bit top-down picture (0xAARRGGBB, alpha ignored) to the client point
    // (destX, destY). Clipped to the picture and to the client area; nothing else is ever touched.
    virtual void present(WindowHandle window, const uint32_t* pixels, int pictureWidth, int pictureHeight,
                         int strideInPixels, int destX, int destY, const VideoRect& srcRect) = 0;
    // Puts what present() copied on screen. The loop also does so before it waits, so a painter that
    // forgets loses nothing but latency.
    virtual void endPaint(WindowHandle window) = 0;

    // Milliseconds of the user-interface clock (monotonic; virtual in the headless back-end).
    virtual uint64_t nowMs() const = 0;
    // Waits for the next event until the clock reaches deadlineMs. Paint events come only when nothing
    // else waits. Deadline is returned as soon as the deadline is due, even while events wait.
    virtual WaitResult waitEvent(VideoEvent& event, uint64_t deadlineMs) = 0;
    // Ends a wait early with a Wake event; safe from any thread.
    virtual void wake() = 0;

    // Keyboard state as the input events see it now (VideoModifier bits).
    virtual uint32_t modifierState() const = 0;
    // Mouse buttons held down now (VideoMouseButton bits).
    virtual uint32_t mouseButtonState() const = 0;

    // Flushes finished paints to the screen; the loop calls it before it waits.
    virtual void flushPaints() = 0;

    // What the window's client area shows now, 0xAARRGGBB top-down (alpha 0xFF); false for an unknown
    // window. Screenshots and tests.
    virtual bool readWindowPixels(WindowHandle window, std::vector<uint32_t>& pixels, int& width,
                                  int& height) = 0;

    virtual bool isHeadless() const = 0;
};

// The process's back-end: made on first use from SELVANECX_VIDEO ("headless" or, by default, SDL). Null
// when the SDL road cannot start (no display); the caller reports that.
VideoBackend* videoBackend();

// Installs a back-end in place of the chosen one (tests); returns the one installed before.
std::unique_ptr<VideoBackend> setVideoBackend(std::unique_ptr<VideoBackend> backend);

// Drops the process's back-end and closes its windows.
void shutDownVideo();

} // namespace platform
