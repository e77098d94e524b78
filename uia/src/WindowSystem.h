#pragma once
// The system windows under the framework's windows: the stand-in for the desktop's window manager on top of
// the window back-end. A top-level window is a back-end window; a child window is a rectangle inside its
// parent with its own paint, focus, capture and input routing. The system owns its records; a record whose
// window is destroyed stays readable (as dead) until no message is being delivered any more. Handles are
// record pointers; isSystemWindow tells a live one. GUI thread only.

#include "uia/src/WindowMessage.h"

#include "platform/video/VideoBackend.h"

#include <cstdint>
#include <vector>

class WindowImpl;
struct SystemWindow;

using WindowProcedure = intptr_t (*)(SystemWindow* window, WindowMessage& message);

struct SystemWindow {
    platform::WindowHandle handle =
        platform::kNoWindow;             // the back-end's handle (a child handle for children)
    SystemWindow* parent = nullptr;      // children only
    SystemWindow* owner = nullptr;       // top-level windows: the window they belong to
    std::vector<SystemWindow*> children; // the last one is on top
    Rect rect;                           // children: in the parent's client pixels
    WindowProcedure procedure = nullptr;
    WindowImpl* userData = nullptr;
    SystemWindow* focusChild = nullptr; // top-level windows: who had the focus when it was taken away
    bool visible = false;
    bool enabled = true;
    bool acceptsFiles = false;
    bool isDialog = false; // takes the cancel command of an Esc that nobody handled
    bool destroying = false;
    bool dead = false;

    bool isChild() const { return parent != nullptr; }
};

struct SystemWindowDesc {
    platform::WindowDesc top;       // top-level windows: title, position, client size, frame
    SystemWindow* parent = nullptr; // a child window of this one when set
    SystemWindow* owner = nullptr;  // top-level windows: the owner
    Rect rect;                      // children: in the parent's client pixels
    bool visible = false;
    WindowProcedure procedure = nullptr;
};

// Creates the window and sends it Create; null when the back-end refuses it or Create answers -1.
SystemWindow* createSystemWindow(const SystemWindowDesc& desc);
// Destroy, then the children (the same way), then NcDestroy; the back-end window goes last.
void destroySystemWindow(SystemWindow* window);
bool isSystemWindow(const SystemWindow* window);
// Delivers a message through the window's procedure; 0 for a dead window.
intptr_t sendMessage(SystemWindow* window, WindowMessage& message);
intptr_t sendMessage(SystemWindow* window, WindowMessageType type);

SystemWindow* topLevelOf(SystemWindow* window);
// Every live top-level window, in creation order.
std::vector<SystemWindow*> topLevelWindows();
// The live window with that back-end handle (children included), or null.
SystemWindow* findSystemWindow(platform::WindowHandle handle);

void showSystemWindow(SystemWindow* window, bool visible);
// Visible itself and through all its parents.
bool isShowing(const SystemWindow* window);
// A child moves within its parent; a top-level window's outer rectangle is moved through the back-end.
void moveChildWindow(SystemWindow* window, const Rect& rect);
// The client origin in screen pixels.
Point clientOriginOnScreen(SystemWindow* window);
void bringSystemWindowToTop(SystemWindow* window);

// Focus, capture and the pointer; the window that loses one hears KillFocus or CaptureChanged.
void setFocusWindow(SystemWindow* window);
// The program's own focus change: the window takes the focus and its top-level window the system's
// keyboard focus, which a window manager would otherwise hand out (without one nothing does).
void giveFocus(SystemWindow* window);
SystemWindow* focusWindow();
void setCaptureWindow(SystemWindow* window);
// True when some window held the capture.
bool releaseCaptureWindow();
SystemWindow* captureWindow();
// Shell drops are enabled on the back-end while some window accepts files.
void updateFileDrops();

// Modal runs: every live top-level window but the given one stops taking input; returns those it disabled.
std::vector<SystemWindow*> disableOtherWindows(SystemWindow* except);
void enableWindows(const std::vector<SystemWindow*>& windows);

// The window of a top-level window's client point: the topmost visible child under it, or the window.
SystemWindow* windowAtPoint(SystemWindow* topLevel, Point point, Point& local);

// Installs the window system's sink for the back-end's events when none is installed; the window layer's
// start does so, and so does the first window.
void installWindowSystem();
// Destroys every window that is left and removes the sink.
void shutDownWindowSystem();
