#pragma once
// The window back-end on SDL2: one SDL window with its renderer per top-level window, an ARGB8888 texture
// that present() updates for the painted rectangle only, and SDL's event queue turned into VideoEvents.
// GUI thread only (the thread that started it), except wake().

#include "platform/video/VideoBackend.h"
#include "platform/video/WindowPaintState.h"

#include <SDL2/SDL.h>

#include <map>

namespace platform {

class SdlVideo : public VideoBackend {
public:
    // Starts SDL's video; null (and a line on stderr) when there is no display.
    static std::unique_ptr<SdlVideo> start();
    ~SdlVideo() override;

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
    void flushPaints() override;

    uint64_t nowMs() const override;
    WaitResult waitEvent(VideoEvent& event, uint64_t deadlineMs) override;
    void wake() override;

    uint32_t modifierState() const override;
    uint32_t mouseButtonState() const override;
    bool readWindowPixels(WindowHandle window, std::vector<uint32_t>& pixels, int& width,
                          int& height) override;
    bool isHeadless() const override { return false; }

private:
    struct Window {
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool visible = false;
        bool needsFlip = false;
        WindowPaintState paint;
    };

    explicit SdlVideo(uint32_t wakeEventType) : wakeEventType_(wakeEventType) {}
    Window* find(WindowHandle window);
    const Window* find(WindowHandle window) const;
    static bool makeTexture(Window& w, int width, int height);
    static void release(Window& w);
    void flip(Window& w);
    bool translate(const SDL_Event& sdl, VideoEvent& event);
    bool takePaint(VideoEvent& event);

    uint32_t wakeEventType_;
    std::map<WindowHandle, Window> windows_;
};

} // namespace platform
