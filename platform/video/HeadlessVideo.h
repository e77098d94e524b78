#pragma once
// The window back-end without a display (SELVANECX_VIDEO=headless): windows are pixel buffers that capture
// what is presented, input comes from events the test injects, and time is a virtual clock that moves only
// when the test advances it or when the loop waits for its next deadline (time then jumps to it).
// Everything belongs to the GUI thread except post() and wake(), which any thread may call.

#include "platform/video/VideoBackend.h"
#include "platform/video/WindowPaintState.h"

#include <SDL2/SDL_events.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace platform {

class HeadlessVideo : public VideoBackend {
public:
    HeadlessVideo() = default;

    WindowHandle createWindow(const WindowDesc& desc) override;
    void destroyWindow(WindowHandle window) override;
    void showWindow(WindowHandle window, bool visible) override;
    bool isWindowVisible(WindowHandle window) const override;
    void setWindowTitle(WindowHandle window, const std::string& title) override;
    bool clientSize(WindowHandle window, int& width, int& height) const override;

    void invalidate(WindowHandle window, const VideoRect* rect) override;
    VideoRect beginPaint(WindowHandle window) override;
    void present(WindowHandle window, const uint32_t* pixels, int pictureWidth, int pictureHeight,
                 int strideInPixels, int destX, int destY, const VideoRect& srcRect) override;
    void endPaint(WindowHandle window) override;
    void flushPaints() override {}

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
    // The keyboard and mouse state that modifierState and mouseButtonState report (and that SDL mouse
    // events take their modifiers from): SDL_Keymod bits and VideoMouseButton bits.
    void setKeyboardState(uint16_t sdlMod);
    void setMouseButtons(uint32_t buttons) { mouseButtons_ = buttons; }

    std::string windowTitle(WindowHandle window) const;
    int presentCount(WindowHandle window) const;
    size_t windowCount() const { return windows_.size(); }

private:
    struct Window {
        std::string title;
        int width = 0;
        int height = 0;
        bool visible = false;
        WindowPaintState paint;
        std::vector<uint32_t> pixels;
        int presents = 0;
    };
    struct Queued {
        uint64_t atMs;
        VideoEvent event;
    };

    Window* find(WindowHandle window);
    const Window* find(WindowHandle window) const;
    bool takeDue(VideoEvent& event, uint64_t limitMs);
    bool takePaint(VideoEvent& event);

    std::map<WindowHandle, Window> windows_;
    WindowHandle nextHandle_ = 1;
    uint32_t modifiers_ = 0;
    uint16_t sdlMod_ = 0;
    uint32_t mouseButtons_ = 0;

    mutable std::mutex lock_; // guards the fields below
    std::condition_variable arrived_;
    std::deque<Queued> queue_;
    uint64_t clockMs_ = 0;
};

} // namespace platform
