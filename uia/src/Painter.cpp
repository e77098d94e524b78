/*
 * Shows a Picture in a window's client area through the back-end. Drawing needs attach first and
 * then setPaintRect; attaching or detaching ends a paint, so a rectangle set for one window is not
 * used for the next.
 */
#include "uia/src/Painter.h"

#include <algorithm>

void Painter::attach(platform::VideoBackend& backend, platform::WindowHandle window) {
    backend_ = &backend;
    window_ = window;
    painting_ = false;
}

platform::WindowHandle Painter::detach() {
    const platform::WindowHandle window = window_;
    backend_ = nullptr;
    window_ = platform::kNoWindow;
    painting_ = false;
    return window;
}

void Painter::setPaintRect(const Rect& rect) {
    paintRect_ = rect;
    painting_ = true;
}

int32_t Painter::drawPicture(const Picture& picture) {
    if (!painting_ || !backend_ || !picture.pixels()) return 0;
    Rect area = paintRect_;
    const int32_t width = static_cast<int32_t>(picture.width());
    const int32_t height = static_cast<int32_t>(picture.height());
    // Only right and bottom are replaced; left and top stay as given.
    if (area.right == 0 || area.bottom == 0) {
        area.right = width;
        area.bottom = height;
    }
    backend_->present(window_, picture.pixels(), width, height, width, area.left, area.top,
                      platform::VideoRect{area.left, area.top, area.right, area.bottom});
    // Rows outside the picture do not count: top 20 and bottom 150 on a picture 100 high give 80,
    // and a rectangle wholly below it gives 0.
    const int32_t rows = std::min(area.bottom, height) - std::max(area.top, 0);
    return std::max(rows, 0);
}
