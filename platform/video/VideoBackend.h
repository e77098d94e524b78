#pragma once
// The window system under the application layer: top-level windows, their pixels on screen, input events and
// the clock that drives the user interface tick. One back-end serves the process: SDL2 (a real window per
// top-level window) or, with SELVANECX_VIDEO=headless, a simulation with injected events, a virtual clock
// and paints captured into a pixel buffer. Child windows are rectangles inside their top-level window: the
// back-end only maps their handles to that rectangle for painting; input routing is the window layer's.
// Every call belongs to the GUI thread, except wake().

#include "platform/video/ChildWindowTable.h"
#include "platform/video/VideoEvent.h"
#include "platform/video/VideoGeometry.h"
#include "platform/video/VideoRect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct WindowDesc {
    std::string title; // UTF-8
    int x = -1;        // screen position of the client area; -1 lets the system place the window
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
    // Also forgets the window's child windows.
    void destroyWindow(WindowHandle window);
    virtual void showWindow(WindowHandle window, bool visible) = 0;
    virtual bool isWindowVisible(WindowHandle window) const = 0;
    virtual void setWindowTitle(WindowHandle window, const std::string& title) = 0;
    // Client size in pixels (a child window's rectangle size); false for an unknown window.
    bool clientSize(WindowHandle window, int& width, int& height) const;

    // A child window: rect in its top-level window's client pixels. kNoWindow for an unknown top-level.
    WindowHandle createChildWindow(WindowHandle topLevel, const VideoRect& rect);
    void setChildRect(WindowHandle child, const VideoRect& rect);
    void destroyChildWindow(WindowHandle child);

    // Marks part of the client area for repainting (null: all of it). The back-end hands out a Paint event
    // for the top-level window once no other event waits.
    void invalidate(WindowHandle window, const VideoRect* rect);
    // The client rectangle of the paint being handled (the rect of the last Paint event of this window);
    // an empty rect when no paint is under way.
    VideoRect beginPaint(WindowHandle window);
    // Copies srcRect of a 32-bit top-down picture (0xAARRGGBB, alpha ignored) to the client point
    // (destX, destY). Clipped to the picture and to the client area; nothing else is ever touched.
    void present(WindowHandle window, const uint32_t* pixels, int pictureWidth, int pictureHeight,
                 int strideInPixels, int destX, int destY, const VideoRect& srcRect);
    // Puts what present() copied on screen. The loop also does so before it waits, so a painter that
    // forgets loses nothing but latency. Nothing for a child window: its top-level window's paint counts.
    void endPaint(WindowHandle window);

    // Geometry of top-level windows, in screen pixels. The back-end keeps each window's normal (restored)
    // rectangle itself, frame included.
    virtual bool placement(WindowHandle window, VideoPlacement& out) const = 0;
    virtual VideoInsets frameInsets(WindowHandle window) const = 0;
    // Moves the window's outer top-left corner (frame included) there.
    virtual void moveWindow(WindowHandle window, int x, int y) = 0;
    virtual void resizeClient(WindowHandle window, int width, int height) = 0;
    // A normal window is moved and sized to it; a maximised or minimised one keeps it for its restore.
    virtual void setNormalRect(WindowHandle window, const VideoRect& outer) = 0;
    virtual void setShowState(WindowHandle window, VideoShowState state) = 0;
    virtual VideoRect workArea() const = 0;
    // The whole primary display (the work area with the panels).
    virtual VideoRect desktopBounds() const = 0;
    // Full screen: the window without its frame on a display mode of width x height (the closest one the
    // display offers), or, where the mode cannot be switched, covering the display as it is. Off gives the
    // window its frame and the display its mode back. False when the display mode was not switched.
    virtual bool setFullscreen(WindowHandle window, bool on, int width, int height) = 0;
    virtual void raiseWindow(WindowHandle window) = 0;
    // Gives the window the system's keyboard focus (a shown top-level window), also where no window manager
    // hands it out: keys and the keyboard's modifier state then reach the program.
    virtual void focusWindow(WindowHandle window) = 0;
    virtual void setWindowIcon(WindowHandle window, const uint32_t* pixels, int width, int height) = 0;

    // Mouse and cursor, process-wide.
    virtual void setMouseCapture(bool on) = 0;
    virtual void showCursor(VideoCursor cursor) = 0;
    virtual bool globalMousePosition(int& x, int& y) const = 0;
    // Shell file drops are delivered (as Drop events) only while enabled.
    virtual void enableFileDrops(bool on) = 0;
    // The native names of the last Drop event, in the order the desktop gave them; empties the list.
    virtual std::vector<std::string> takeDroppedFiles() = 0;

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

protected:
    // The same operations on top-level windows only.
    virtual void destroyTopLevel(WindowHandle window) = 0;
    virtual bool topLevelSize(WindowHandle window, int& width, int& height) const = 0;
    virtual void invalidateTopLevel(WindowHandle window, const VideoRect* rect) = 0;
    virtual VideoRect topLevelPaintRect(WindowHandle window) = 0;
    virtual void presentTopLevel(WindowHandle window, const uint32_t* pixels, int pictureWidth,
                                 int pictureHeight, int strideInPixels, int destX, int destY,
                                 const VideoRect& srcRect) = 0;
    virtual void endTopLevelPaint(WindowHandle window) = 0;

private:
    ChildWindowTable children_;
};

// The process's back-end: made on first use from SELVANECX_VIDEO ("headless" or, by default, SDL). Null
// when the SDL road cannot start (no display); the caller reports that.
VideoBackend* videoBackend();

// Installs a back-end in place of the chosen one (tests); returns the one installed before.
std::unique_ptr<VideoBackend> setVideoBackend(std::unique_ptr<VideoBackend> backend);

// Drops the process's back-end and closes its windows.
void shutDownVideo();

} // namespace platform
