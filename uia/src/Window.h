#pragma once
// The framework's handle of one system window. It does nothing by itself: every operation forwards to its
// implementation (WindowImpl), which exists only while the system window exists; without one the
// operations do nothing and give empty values (false, an all-zero rectangle, (-1, -1), (0, 0)). The
// destructor destroys a system window that still exists. With deleteWithSystemWindow the object is deleted
// together with its implementation once the system window is gone. GUI thread only.

#include "uia/src/EventReceiver.h"
#include "uia/src/PictureGeometry.h"
#include "uia/src/WindowImpl.h"

#include "platform/video/VideoBackend.h"

class Cursor;
class Menu;
class RegionView;
struct SystemWindow;

class Window : public EventReceiver {
public:
    Window() = default;
    ~Window() override;

    virtual void setCursor(const Cursor* cursor);
    virtual void resetCursor();

    bool isVisible() const;
    void setTitle(const char* text);
    void setIcon(int32_t iconId);
    void show(bool visible = true);
    void bringToTop();
    void destroy();
    void maximize();
    void minimize();
    void restore();
    bool isMaximized() const;
    bool isMinimized() const;
    void setMenu(Menu* menu);

    void invalidate();
    void invalidateRect(const Rect& rect);
    void invalidateRegion(const RegionView& region);
    // A client rectangle of the back-end's form (null: the whole client area).
    void invalidate(const platform::VideoRect* rect);
    void update();

    bool getRect(Rect& rect, bool client) const;
    void setRect(const Rect& rect, bool client);
    Point getPosition(bool client) const;
    void getPosition(int32_t& x, int32_t& y) const; // the window's screen position
    void setPosition(Point point, bool client);
    void setPosition(int32_t x, int32_t y); // the window's screen position
    WindowSize getSize(bool client) const;
    void setSize(WindowSize size, bool client);
    bool getNormalRect(Rect& rect, bool client) const;
    void setNormalRect(const Rect& rect, bool client);
    void clientToScreen(Point& point) const;
    void clientRectToScreen(Rect& rect) const;

    void captureMouse();
    bool releaseMouse();
    static bool isMouseCaptured();
    void setFocus();
    bool releaseFocus();
    void acceptDrops(uint32_t dragType);

    // The system window, null without one.
    SystemWindow* hwnd() const;
    // The back-end window this one paints into (a child handle for child windows).
    platform::WindowHandle handle() const;
    bool isCreated() const { return impl_ != nullptr; }
    // A plain top-level frame window of the back-end's description (kind normal).
    bool create(const platform::WindowDesc& desc);

    Window* parent() const { return parent_; }
    void setParent(Window* parent) { parent_ = parent; }
    bool deleteWithSystemWindow() const { return deleteWithSystemWindow_; }
    void setDeleteWithSystemWindow(bool on) { deleteWithSystemWindow_ = on; }
    WindowImpl* impl() const { return impl_; }
    void setImpl(WindowImpl* impl) { impl_ = impl; }

private:
    WindowImpl* impl_ = nullptr;
    Window* parent_ = nullptr;
    bool deleteWithSystemWindow_ = false;
};
