#pragma once
// The implementation of a window that has a system window of its own: the operations as one call to the
// window system each, the geometry of top-level and child windows, the kept cursor and the finished mark
// that the window procedure deletes it by. GUI thread only.

#include "uia/src/WindowImpl.h"

class HwndWindowImpl : public WindowImpl {
public:
    using WindowImpl::WindowImpl;

    bool isVisible() const override;
    void setTitle(const char* text) override;
    void setMenu(Menu* menu) override;
    void setIcon(int32_t iconId) override;
    void setCursor(const Cursor* cursor) override;
    void resetCursor() override;
    void show(bool visible) override;
    void bringToTop() override;
    void destroy() override;
    void maximize() override;
    void minimize() override;
    void restore() override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    void invalidate() override;
    void invalidateRect(const Rect& rect) override;
    void update() override {}
    bool getUpdateRect(Rect& rect) override;
    bool getRect(Rect& rect, bool client) override;
    void setRect(const Rect& rect, bool client) override;
    void setPosition(Point point, bool client) override;
    void setSize(WindowSize size, bool client) override;
    bool getNormalRect(Rect& rect, bool client) override;
    void setNormalRect(const Rect& rect, bool client) override;
    void clientToScreen(Point& point) override;
    void captureMouse() override;
    bool releaseMouse() override;
    void setFocus() override;
    void acceptDrops(uint32_t dragType) override;
    void attach(SystemWindow* window) override { window_ = window; }
    intptr_t defaultProc(WindowMessage& message) override;
    SystemWindow* systemWindow() const override { return window_; }

    const Cursor* keptCursor() const { return cursor_; }
    bool isFinished() const { return finished_; }
    void setFinished(bool on) { finished_ = on; }

protected:
    // The top-level window's state through the back-end; false for a child or without one.
    bool topLevelState(int& state) const;
    void sendResized();

private:
    SystemWindow* window_ = nullptr;
    const Cursor* cursor_ = nullptr;
    bool finished_ = false;
};

// The system's default handling: a close destroys the window, the cursor query shows the arrow.
intptr_t defaultWindowProc(SystemWindow* window, WindowMessage& message);
