#pragma once
// The form host used everywhere in the program: it stacks its forms one below the other, draws them into a
// back-buffer Picture on every tick (only what changed), tells its window which rectangles changed, keeps the
// keyboard focus and the keyboard grab, captures the mouse for a form's mouse grab, and shows popup menus in
// an overlay form above all forms.
//
// The view lives in a FormViewSite, which gives it its window (FormViewSite::window; none at all is fine:
// the view then renders into its back buffer and invalidates nothing) and the resource provider of forms
// that have none. The window's child, the form client window, drives it: every framework tick arrives as
// EventTimer, which ticks the overlay and the forms and renders; paints copy the back buffer to the screen.
//
// Events arrive through handleEvent: while a popup menu is open the overlay sees mouse and key events first
// (and a lost capture closes the menu), then a control holding the keyboard grab sees the keys, then the
// forms. A click that nobody handles ends a keyboard grab (a text edit) and so does the window losing the
// focus. The view owns its back buffer and its overlay, not its forms (unless ownsForms), not its site,
// and not the menus it shows. GUI thread only.

#include "xgl/src/Form.h"
#include "xgl/src/FormHost.h"

#include "uia/src/Picture.h"

#include <cstdint>

class FormViewSite;
class Painter;
class Window;

class FormView : public FormHost {
public:
    FormView();
    // Hides an open popup menu, drops the keyboard focus and the mouse capture, and removes every form.
    ~FormView() override;

    bool handleEvent(int32_t id, void* data) override;
    // Restacks, drops the keyboard focus of a form no longer shown, sizes the back buffer to the content and,
    // with the auto-size option, the window's client area (rendering first); without it the whole window is
    // redrawn. Not re-entered.
    void formResized(Form* form) override;
    // The keyboard focus goes when its control is disabled or hidden.
    void controlEnabledChanged(Control* control) override;
    void controlVisibleChanged(Control* control) override;
    void setKeyboardFocus(Control* control, Form* form, bool focusable) override;
    void setKeyboardGrab(Control* control, bool on) override;
    bool setFocusForm(Form* form) override;
    bool clearFocusForm() override;
    void setCursor(Form* form, const Cursor* cursor) override;
    void resetCursor() override;
    // The grab control is told focusLost and the grab ends.
    void dropKeyboardGrab() override;
    int32_t relayout(Form* form) override;
    // The overlay and every shown form get the tick, then the dirty areas are rendered into the back buffer.
    void tickForms(void* tickData) override;
    bool formRectToHost(Form* form, Rect& rect) override;
    bool formPointToHost(Form* form, Point& point) override;
    bool hostPointToForm(Form* form, Point& point) override;
    void formRectToScreen(Form* form, Rect& rect) override;
    void formRectToWindow(Form* form, Rect& rect) override;
    void formPointToScreen(Form* form, Point& point) override;
    void formPointToWindow(Form* form, Point& point) override;
    FormViewSite* ownerContext() override;
    bool dispatchHostEvent(int32_t id, void* data) override;
    bool handleMouse(int32_t id, void* data) override;
    // Closes an open menu, then shows the overlay over the whole content and adds menu to it (the menu
    // places itself); the view keeps the menu's id. Never owns the menu.
    bool showPopupMenu(Control* menu) override;
    // Takes the menu out of the overlay (without deleting it) and hides the overlay.
    void hidePopupMenu() override;
    void formDestroyed(Form* form) override;
    void controlRemoved(Control* control) override;
    // Called by the client window after it copied the back buffer to the screen; nothing here.
    virtual void paintHook(Painter* painter, void* data);

    // Draws the dirty areas of the shown forms (whole: all of them) and of the overlay into picture at the
    // forms' offsets and invalidates them in the window. False, drawing nothing, while the layout depth is
    // above 0 (a render, a paint or a layout change is under way).
    bool render(Picture& picture, bool whole);
    // on: the back buffer keeps the given size, when it is at least the content size; off: it follows the
    // content again. False when on is asked with a size smaller than the content.
    bool setFixedSize(bool on, const Size* size);
    // The site's window, null without site or window.
    Window* window() const;
    void setSite(FormViewSite* site) { site_ = site; }
    FormViewSite* site() const { return site_; }

    Picture& backBuffer() { return backBuffer_; }
    bool autoSizeWindow() const { return autoSizeWindow_; }
    void setAutoSizeWindow(bool on) { autoSizeWindow_ = on; }
    bool hasFixedSize() const { return fixedSize_; }
    Control* keyboardFocusControl() const { return keyboardFocus_; }
    Form* keyboardFocusForm() const { return keyboardFocusForm_; }
    Control* keyboardGrabControl() const { return keyboardGrab_; }
    Form& overlay() { return overlay_; }
    bool isOverlayShown() const { return overlay_.isActive(); }
    int32_t popupControlId() const { return popupId_; }

private:
    void dropKeyboardFocus();
    void sizeBackBuffer();
    void invalidateInWindow(const Region& area);
    // A click or the focus going elsewhere ends a keyboard grab: the control hears it lost the focus.
    void endKeyboardGrab();

    FormViewSite* site_ = nullptr;
    bool autoSizeWindow_ = true;
    bool fixedSize_ = false;
    Size fixed_;
    Picture backBuffer_;
    bool inResize_ = false;
    bool ticking_ = false;
    Control* keyboardFocus_ = nullptr;
    Form* keyboardFocusForm_ = nullptr;
    Control* keyboardGrab_ = nullptr;
    Form overlay_;
    int32_t popupId_ = 0;
};
