#pragma once
// The window back-end on SDL2: one SDL window with its renderer per top-level window, an ARGB8888 texture
// that present() updates for the painted rectangle only, and SDL's event queue turned into VideoEvents.
// GUI thread only (the thread that started it), except wake().

#include "platform/video/VideoBackend.h"
#include "platform/video/WindowPaintState.h"

#include <SDL2/SDL.h>

#include <map>
#include <string>
#include <vector>

namespace platform {

class SdlVideo : public VideoBackend {
public:
    // Starts SDL's video; null (and a line on stderr) when there is no display.
    static std::unique_ptr<SdlVideo> start();
    ~SdlVideo() override;

    WindowHandle createWindow(const WindowDesc& desc) override;
    void showWindow(WindowHandle window, bool visible) override;
    bool isWindowVisible(WindowHandle window) const override;
    void setWindowTitle(WindowHandle window, const std::string& title) override;
    void flushPaints() override;

    bool placement(WindowHandle window, VideoPlacement& out) const override;
    VideoInsets frameInsets(WindowHandle window) const override;
    void moveWindow(WindowHandle window, int x, int y) override;
    void resizeClient(WindowHandle window, int width, int height) override;
    void setNormalRect(WindowHandle window, const VideoRect& outer) override;
    void setShowState(WindowHandle window, VideoShowState state) override;
    VideoRect workArea() const override;
    VideoRect desktopBounds() const override;
    bool setFullscreen(WindowHandle window, bool on, int width, int height) override;
    void raiseWindow(WindowHandle window) override;
    void focusWindow(WindowHandle window) override;
    void setWindowIcon(WindowHandle window, const uint32_t* pixels, int width, int height) override;

    void setMouseCapture(bool on) override;
    void showCursor(VideoCursor cursor) override;
    bool globalMousePosition(int& x, int& y) const override;
    void enableFileDrops(bool on) override;
    std::vector<std::string> takeDroppedFiles() override;

    uint64_t nowMs() const override;
    WaitResult waitEvent(VideoEvent& event, uint64_t deadlineMs) override;
    void wake() override;

    uint32_t modifierState() const override;
    uint32_t mouseButtonState() const override;
    bool readWindowPixels(WindowHandle window, std::vector<uint32_t>& pixels, int& width,
                          int& height) override;
    bool isHeadless() const override { return false; }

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
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool visible = false;
        bool needsFlip = false;
        WindowPaintState paint;
        VideoRect normal; // the outer rectangle, recorded while neither maximised nor minimised
    };

    explicit SdlVideo(uint32_t wakeEventType) : wakeEventType_(wakeEventType) {}
    Window* find(WindowHandle window);
    const Window* find(WindowHandle window) const;
    static bool makeTexture(Window& w, int width, int height);
    static void release(Window& w);
    void flip(Window& w);
    bool translate(const SDL_Event& sdl, VideoEvent& event);
    bool takePaint(VideoEvent& event);
    static VideoShowState stateOf(const Window& w);
    VideoRect outerRect(const Window& w) const;
    void recordNormal(Window& w);
    bool translateDrop(const SDL_DropEvent& drop, VideoEvent& event);

    uint32_t wakeEventType_;
    std::map<WindowHandle, Window> windows_;
    SDL_Cursor* cursors_[kVideoCursorCount] = {};
    std::vector<std::string> dropping_; // names of the drop under way
    std::vector<std::string> dropped_;  // names of the last finished drop
    // The window last given the focus: keys that SDL tells without a window (it saw no focus event, as
    // without a window manager) are that window's.
    WindowHandle focused_ = kNoWindow;
};

} // namespace platform
