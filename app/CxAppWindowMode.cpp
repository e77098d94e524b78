// Window and full screen. Full screen places the main window at the screen's corner at the size the
// "FullscreenMode" preference names and gives the layout the size the window then has; leaving it puts the
// layout's size and the window's position back exactly. GUI thread.

#include "app/CxApp.h"

#include "platform/video/VideoBackend.h"
#include "uia/src/Window.h"

namespace {

void targetSize(uint32_t mode, int32_t& width, int32_t& height) {
    if (mode == 0) {
        width = 800;
        height = 600;
        return;
    }
    if (mode == 1) {
        width = 1024;
        height = 768;
        return;
    }
    width = 1024;
    height = 768;
    if (platform::VideoBackend* video = platform::videoBackend()) {
        platform::VideoRect screen = video->desktopBounds();
        if (screen.width() > 0 && screen.height() > 0) {
            width = screen.width();
            height = screen.height();
        }
    }
}

} // namespace

void CxApp::toggleFullscreen() {
    AppMainWindow* window = appWindow();
    fullscreen = !fullscreen;
    if (!window) return;
    Window& frame = window->frame();
    platform::VideoBackend* video = platform::videoBackend();
    if (fullscreen) {
        int32_t width = 0;
        int32_t height = 0;
        targetSize(fullscreenMode, width, height);
        frame.getPosition(savedX_, savedY_);
        window->layoutSize(savedWidth_, savedHeight_);
        // Where the display mode cannot be switched the window still covers the screen without a frame.
        if (video) video->setFullscreen(frame.handle(), true, width, height);
        frame.setPosition(0, 0);
        frame.show();
        frame.bringToTop();
        // The system decides the size the window gets: the layout takes that one, so that the header, with
        // the way back, stays on the screen.
        const WindowSize given = frame.getSize(true);
        if (given.width > 0 && given.height > 0) {
            width = given.width;
            height = given.height;
        }
        window->resizeLayout(width, height);
        return;
    }
    frame.minimize();
    if (video) video->setFullscreen(frame.handle(), false, 0, 0);
    frame.restore();
    window->resizeLayout(savedWidth_, savedHeight_);
    frame.setPosition(savedX_, savedY_);
}
