/*
 * Stands in for the system side of a window, so that a form view can run and be checked without
 * one. RecordingWindow installs its recorder as the implementation, calls on the window end in the
 * recorder's counters and fields, and RecordingSite hands the window to the view. A test reads
 * those fields directly and sets shown on the site to choose the window. Calls that no test field
 * reflects do nothing.
 */
#pragma once
// A window without a system window behind it, for the form view's tests: it records what the view asks of
// it (invalidated rectangles, capture, keyboard focus, cursor, client size) and answers from its own state.
// A site that shows a view in it.

#include "xgl/src/FormViewSite.h"

#include "uia/src/Window.h"
#include "uia/src/WindowImpl.h"

#include <functional>
#include <vector>

class RecordingWindowImpl : public WindowImpl {
public:
    using WindowImpl::WindowImpl;

    bool isVisible() const override { return true; }
    void setTitle(const char*) override {}
    void setMenu(Menu*) override {}
    void setIcon(int32_t) override {}
    void setCursor(const Cursor* c) override { cursor = c; }
    void resetCursor() override {
        cursor = nullptr;
        ++cursorResets;
    }
    void show(bool) override {}
    void bringToTop() override {}
    void destroy() override {}
    void invalidate() override { ++wholeInvalidations; }
    void invalidateRect(const Rect& rect) override { invalidated.push_back(rect); }
    void update() override {}
    bool getUpdateRect(Rect&) override { return false; }
    // Reports the size last given to setSize, placed at 0,0 whatever the flag says.
    bool getRect(Rect& rect, bool) override {
        rect = Rect{0, 0, client.width, client.height};
        return true;
    }
    void setRect(const Rect&, bool) override {}
    void setPosition(Point, bool) override {}
    void setSize(WindowSize size, bool) override {
        // The new size is stored before the callback runs, so a getRect call from inside onResize
        // sees it.
        client = size;
        ++resizes;
        if (onResize) onResize();
    }
    void clientToScreen(Point& point) override {
        point.x += screenOrigin.x;
        point.y += screenOrigin.y;
    }
    void captureMouse() override {
        captured = true;
        ++captures;
    }
    bool releaseMouse() override {
        // Answers whether the mouse was held before the call. The counter goes up even when it was
        // not, so releases can exceed captures.
        const bool was = captured;
        captured = false;
        ++releases;
        return was;
    }
    void setFocus() override { ++focusTakes; }
    bool releaseFocus() override {
        ++focusReleases;
        return true;
    }
    void attach(SystemWindow*) override {}
    intptr_t defaultProc(WindowMessage&) override { return 0; }
    SystemWindow* systemWindow() const override { return nullptr; }

    std::vector<Rect> invalidated;
    int wholeInvalidations = 0;
    WindowSize client;
    int resizes = 0;
    std::function<void()> onResize;
    // Away from zero so that a missed conversion shows: client point (3, 4) becomes (1003, 504) on
    // screen.
    Point screenOrigin{1000, 500};
    bool captured = false;
    int captures = 0;
    int releases = 0;
    int focusTakes = 0;
    int focusReleases = 0;
    const Cursor* cursor = nullptr;
    int cursorResets = 0;
};

class RecordingWindow : public Window {
public:
    RecordingWindow() { setImpl(&recorder); }
    // Unhooks the recorder before it is destroyed: members go after this body but before the
    // Window base, which must not be left with a dangling implementation.
    ~RecordingWindow() override { setImpl(nullptr); }

    RecordingWindowImpl recorder{this};
};

class RecordingSite : public FormViewSite {
public:
    explicit RecordingSite(ResourceProvider* provider) : FormViewSite(nullptr, nullptr, true) {
        setProvider(provider);
    }
    Window* window() override { return shown; }

    Window* shown = nullptr;
};
