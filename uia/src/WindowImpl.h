#pragma once
// The system side of a framework Window, which exists only while its system window exists: the operations
// every kind of window implements, with the bodies the kinds share, and the event sending of the window
// procedure. The owner Window points at it; the window procedure deletes it once its system window is gone
// and no dispatch runs on it any more (the busy count), with its owner when asked. GUI thread only.

#include "uia/src/PictureGeometry.h"
#include "uia/src/WindowMessage.h"

#include <cstdint>

class Cursor;
class Menu;
class Painter;
class RegionView;
class Window;
struct SystemWindow;

struct WindowSize {
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class WindowImpl {
public:
    explicit WindowImpl(Window* owner) : owner_(owner) {}
    virtual ~WindowImpl() = default;
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;

    virtual bool isVisible() const = 0;
    virtual Painter* beginPaint() { return nullptr; }
    virtual void endPaint() {}
    virtual void setTitle(const char* text) = 0;
    virtual void setMenu(Menu* menu) = 0;
    virtual void setIcon(int32_t iconId) = 0;
    virtual void setCursor(const Cursor* cursor) = 0;
    virtual void resetCursor() = 0;
    virtual void show(bool visible) = 0;
    virtual void bringToTop() = 0;
    virtual void destroy() = 0;
    virtual void maximize() {}
    virtual void minimize() {}
    virtual void restore() {}
    virtual bool isMaximized() const { return false; }
    virtual bool isMinimized() const { return false; }
    virtual bool isNormal() const { return !isMaximized() && !isMinimized(); }
    virtual void invalidate() = 0;
    virtual void invalidateRect(const Rect& rect) = 0;
    // Each rectangle of the region, or its bounds when it has none and they are not empty.
    virtual void invalidateRegion(const RegionView& region);
    virtual void update() = 0;
    virtual bool getUpdateRect(Rect& rect) = 0;
    virtual bool getRect(Rect& rect, bool client) = 0;
    virtual void setRect(const Rect& rect, bool client) = 0;
    virtual Point getPosition(bool client);
    virtual void setPosition(Point point, bool client) = 0;
    virtual WindowSize getSize(bool client);
    virtual void setSize(WindowSize size, bool client) = 0;
    virtual bool getNormalRect(Rect& rect, bool client) { return getRect(rect, client); }
    virtual void setNormalRect(const Rect& rect, bool client) { setRect(rect, client); }
    virtual void clientRectToScreen(Rect& rect);
    virtual void clientToScreen(Point& point) = 0;
    virtual void captureMouse() = 0;
    virtual bool releaseMouse() = 0;
    virtual void setFocus() = 0;
    virtual bool releaseFocus() { return true; }
    virtual void acceptDrops(uint32_t) {}
    // The owner first (a running drag takes mouse events and Esc before it), then the module when asked. A
    // std::bad_alloc is reported and counts as not handled.
    bool sendEvent(int32_t id, void* data, bool toModule);
    virtual void attach(SystemWindow* window) = 0;
    virtual intptr_t defaultProc(WindowMessage& message) = 0;

    virtual SystemWindow* systemWindow() const = 0;
    Window* owner() const { return owner_; }
    // The owner is going away on its own: nothing reaches it any more, and it is not deleted with this.
    void forgetOwner();
    void setDeleteOwner(bool on) { deleteOwner_ = on; }
    bool deleteOwner() const { return deleteOwner_; }
    int32_t& busy() { return busy_; }

private:
    Window* owner_;
    bool deleteOwner_ = false;
    int32_t busy_ = 0;
};

// Holds a busy count on an implementation for a scope, so that it outlives a dispatch that destroys it.
class BusyHold {
public:
    explicit BusyHold(WindowImpl* impl) : impl_(impl) {
        if (impl_) ++impl_->busy();
    }
    ~BusyHold() {
        if (impl_) --impl_->busy();
    }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    WindowImpl* impl_;
};
