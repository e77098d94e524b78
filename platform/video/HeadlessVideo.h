#pragma once
// The window back-end without a display (SELVANECX_VIDEO=headless): windows are pixel buffers that capture
// what is presented, input comes from events the test injects, and time is a virtual clock that moves only
// when the test advances it or when the loop waits for its next deadline (time then jumps to it).
//
// Scripted runs hold the clock: a wait then moves time by itself only up to the hold point. When nothing is
// due before it, the wait asks the idle handler (on the waiting thread, without the back-end's lock), which
// posts the next input, moves the hold point, or answers that it has nothing to do yet: the wait then
// sleeps until another thread posts or wakes (or a short poll passes) and asks again. So a test steps a
// modal dialog through a script with the dialog's own loop running, and time passes only as it says.
//
// Everything belongs to the GUI thread except post(), wake() and holdClockAt(), which any thread may call.

#include "platform/video/VideoBackend.h"
#include "platform/video/WindowPaintState.h"

#include <SDL2/SDL_events.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace platform {

class HeadlessVideo : public VideoBackend {
public:
    HeadlessVideo() = default;

    WindowHandle createWindow(const WindowDesc& desc) override;
    void showWindow(WindowHandle window, bool visible) override;
    bool isWindowVisible(WindowHandle window) const override;
    void setWindowTitle(WindowHandle window, const std::string& title) override;
    void flushPaints() override {}

    bool placement(WindowHandle window, VideoPlacement& out) const override;
    VideoInsets frameInsets(WindowHandle window) const override;
    void moveWindow(WindowHandle window, int x, int y) override;
    void resizeClient(WindowHandle window, int width, int height) override;
    void setNormalRect(WindowHandle window, const VideoRect& outer) override;
    void setShowState(WindowHandle window, VideoShowState state) override;
    VideoRect workArea() const override { return workArea_; }
    VideoRect desktopBounds() const override { return desktop_; }
    bool setFullscreen(WindowHandle window, bool on, int width, int height) override;
    // The simulated display's bounds and the display mode full screen set (empty: the desktop's own).
    void setDesktopBounds(const VideoRect& bounds) { desktop_ = bounds; }
    VideoRect displayMode() const;
    bool isFullscreen(WindowHandle window) const;
    void raiseWindow(WindowHandle window) override;
    void focusWindow(WindowHandle window) override;
    // The window last given the keyboard focus, kNoWindow when none.
    WindowHandle focusedWindow() const { return focused_; }
    void setWindowIcon(WindowHandle window, const uint32_t* pixels, int width, int height) override;

    void setMouseCapture(bool on) override { captured_ = on; }
    void showCursor(VideoCursor cursor) override { cursor_ = cursor; }
    bool globalMousePosition(int& x, int& y) const override;
    void enableFileDrops(bool on) override { dropsEnabled_ = on; }
    std::vector<std::string> takeDroppedFiles() override;

    uint64_t nowMs() const override;
    WaitResult waitEvent(VideoEvent& event, uint64_t deadlineMs) override;
    void wake() override;

    uint32_t modifierState() const override { return modifiers_; }
    uint32_t mouseButtonState() const override { return mouseButtons_; }
    bool readWindowPixels(WindowHandle window, std::vector<uint32_t>& pixels, int& width,
                          int& height) override;
    bool isHeadless() const override { return true; }

    // Queues an event for the virtual time atMs (now when earlier); events of one time keep their order.
    void post(const VideoEvent& event, uint64_t atMs = 0);
    // Queues a synthetic SDL event as the SDL back-end would see it; false when it carries nothing.
    bool postSdl(const SDL_Event& event, uint64_t atMs = 0);
    void advanceClock(uint64_t ms);

    enum class IdleAnswer { Acted, NothingYet };
    using IdleHandler = std::function<IdleAnswer()>;
    // Waits never move the clock past ms by themselves (kNoDeadline: they run free, the default).
    void holdClockAt(uint64_t ms);
    uint64_t clockHold() const;
    // Asked whenever a wait finds nothing due up to the hold point (or nothing at all); empty: none.
    void setIdleHandler(IdleHandler handler);
    // How long a wait sleeps after a NothingYet answer before it asks again.
    static constexpr int idlePollMs = 2;
    // The keyboard and mouse state that modifierState and mouseButtonState report (and that SDL mouse
    // events take their modifiers from): SDL_Keymod bits and VideoMouseButton bits.
    void setKeyboardState(uint16_t sdlMod);
    void setMouseButtons(uint32_t buttons) { mouseButtons_ = buttons; }

    std::string windowTitle(WindowHandle window) const;
    int presentCount(WindowHandle window) const;
    size_t windowCount() const { return windows_.size(); }

    // Geometry and pointer of the simulated desktop. Windows get these frame insets when they have a frame.
    void setFrameInsets(const VideoInsets& insets) { insets_ = insets; }
    void setWorkArea(const VideoRect& area) { workArea_ = area; }
    void setGlobalMousePosition(int x, int y) { mouseX_ = x, mouseY_ = y; }
    bool mouseCaptured() const { return captured_; }
    VideoCursor cursor() const { return cursor_; }
    bool fileDropsEnabled() const { return dropsEnabled_; }
    // The window the simulated desktop shows on top (the last raised or created), kNoWindow when none.
    WindowHandle topWindow() const { return topWindow_; }
    bool hasIcon(WindowHandle window) const;
    // A drop of these native names at a client point of the window, queued like post(); nothing while drops
    // are disabled (as on the desktop).
    void postDrop(WindowHandle window, int x, int y, const std::vector<std::string>& files,
                  uint64_t atMs = 0);

protected:
    void destroyTopLevel(WindowHandle window) override;
    bool topLevelSize(WindowHandle window, int& width, int& height) const override;
    void invalidateTopLevel(WindowHandle window, const VideoRect* rect) override;
    VideoRect topLevelPaintRect(WindowHandle window) override;
    void presentTopLevel(WindowHandle window, const uint32_t* pixels, int pictureWidth, int pictureHeight,
                         int strideInPixels, int destX, int destY, const VideoRect& srcRect) override;
    void endTopLevelPaint(WindowHandle window) override;

private:
    struct Window {
        std::string title;
        int x = 0; // outer top-left
        int y = 0;
        int width = 0;
        int height = 0;
        bool visible = false;
        bool framed = true;
        bool icon = false;
        VideoShowState state = VideoShowState::Normal;
        VideoRect normal;
        WindowPaintState paint;
        std::vector<uint32_t> pixels;
        int presents = 0;
    };
    struct Queued {
        uint64_t atMs;
        VideoEvent event;
    };

    Window* find(WindowHandle window);
    VideoInsets insetsOf(const Window& w) const { return w.framed ? insets_ : VideoInsets{}; }
    VideoRect outerRect(const Window& w) const;
    void resize(Window& w, int width, int height);
    const Window* find(WindowHandle window) const;
    bool takeDue(VideoEvent& event, uint64_t limitMs);
    bool takePaint(VideoEvent& event);

    std::map<WindowHandle, Window> windows_;
    WindowHandle nextHandle_ = 1;
    uint32_t modifiers_ = 0;
    uint16_t sdlMod_ = 0;
    uint32_t mouseButtons_ = 0;
    VideoInsets insets_;
    VideoRect workArea_{0, 0, 1920, 1080};
    VideoRect desktop_{0, 0, 1920, 1080};
    VideoRect displayMode_{};
    WindowHandle fullscreenWindow_ = kNoWindow;
    int mouseX_ = 0;
    int mouseY_ = 0;
    bool captured_ = false;
    bool dropsEnabled_ = false;
    VideoCursor cursor_ = VideoCursor::Arrow;
    WindowHandle topWindow_ = kNoWindow;
    WindowHandle focused_ = kNoWindow;
    std::vector<std::string> dropped_;
    std::map<uint64_t, std::vector<std::string>> pendingDrops_; // by the serial of their Drop event
    uint64_t dropSerial_ = 0;

    mutable std::mutex lock_; // guards the fields below
    std::condition_variable arrived_;
    std::deque<Queued> queue_;
    uint64_t clockMs_ = 0;
    uint64_t holdMs_ = kNoDeadline;
    IdleHandler idle_;
};

} // namespace platform
