// The form view: its window, back buffer and rendering, sizing, keyboard focus and grab, mouse capture,
// cursor and the popup overlay.

#include "xgl/src/FormView.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/Control.h"
#include "xgl/src/FormViewSite.h"
#include "xgl/src/Region.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/PictureStateSaver.h"
#include "uia/src/Window.h"
#include "uia/src/WindowSystem.h"

#include <algorithm>

namespace {

// Compares addresses only and never dereferences the control, so formDestroyed can ask about a
// pointer without calling into the control.
bool formHolds(const Form* form, const Control* control) {
    const auto& controls = form->controls();
    return std::find(controls.begin(), controls.end(), control) != controls.end();
}

// The capture is the program's: a view lets go of it only while its own window holds it, never of one that
// another window took meanwhile.
void releaseOwnCapture(Window* window) {
    if (window && captureWindow() == window->hwnd()) window->releaseMouse();
}

} // namespace

FormView::FormView() {
    // The overlay covers the view while a menu is open and draws nothing of its own.
    overlay_.setUpdateMode(Form::UpdateAll);
    overlay_.setBackgroundKind(0);
    overlay_.setSize(Size{0, 0});
    // The overlay has the view as its host but takes no slot among the stacked forms, which is why
    // the coordinate methods below test for it by address.
    overlay_.setHost(this);
}

FormView::~FormView() {
    // The menu leaves while the overlay still has its host; only then is the host taken away.
    hidePopupMenu();
    overlay_.setHost(nullptr);
    dropKeyboardFocus();
    clearFocusForm();
    // The forms go without relayout or window work.
    inResize_ = true;
    // Not lowered again: with a depth above 0 render refuses to draw, and inResize_ makes
    // formResized return at once, so removing the forms triggers neither.
    raiseLayoutDepth();
    removeAllForms();
}

Window* FormView::window() const {
    return site_ ? site_->window() : nullptr;
}

FormViewSite* FormView::ownerContext() {
    return site_;
}

void FormView::paintHook(Painter*, void*) {}

bool FormView::handleEvent(int32_t id, void* data) {
    if (overlay_.isActive()) {
        // The range joins mouse events (1000 to 1099) and key events (1100 to 1199). One that the
        // overlay leaves unhandled still goes on to the grab control and the forms.
        const bool input = id >= 1000 && id <= 1199;
        if (input && overlay_.event(id, data)) return true;
        // The capture went elsewhere: the open menu closes.
        if (id == EventCaptureLost && overlay_.event(NotifyActivated, data)) return true;
    }
    return dispatchHostEvent(id, data);
}

void FormView::endKeyboardGrab() {
    Control* control = keyboardGrab_;
    if (!control) return;
    // The control's own handling of the lost focus ends the edit; it may take itself away meanwhile.
    control->event(NotifyFocusChanged, nullptr);
    // The handler may already have ended the grab or passed it to another control; only a grab
    // still held by the same control is cleared, so a new one survives.
    if (keyboardGrab_ == control) keyboardGrab_ = nullptr;
}

// Keys go to the grab control first and reach the forms only when it declines them. Ids 1000000 to
// 1000999 are answered here and don't reach the base class under their own id: a lost capture is
// turned into NotifyActivated, which tells every shown form and then clears the focus form.
bool FormView::dispatchHostEvent(int32_t id, void* data) {
    if (id >= 1100 && id <= 1199 && keyboardGrab_ && keyboardGrab_->event(id, data)) return true;
    if (id >= 1000000 && id <= 1000999) {
        if (id == EventCaptureLost) {
            FormHost::dispatchHostEvent(NotifyActivated, data);
            return true;
        }
        if (id == EventFocusLost) {
            endKeyboardGrab();
            return true;
        }
        // Other ids of this range are passed on only when the view has exactly one form, and its
        // answer is ignored.
        if (formCount() == 1) formAtSlot(0)->event(id, data);
        return false;
    }
    const bool handled = FormHost::dispatchHostEvent(id, data);
    if (!handled && keyboardGrab_ && id == EventMouseButton && data &&
        static_cast<const MouseButtonEventData*>(data)->action != MouseActionUp)
        endKeyboardGrab(); // a click elsewhere ends a text edit
    return handled;
}

bool FormView::handleMouse(int32_t id, void* data) {
    // The overlay had its turn already.
    if (focusForm() == &overlay_) return false;
    return FormHost::handleMouse(id, data);
}

// Takes the larger of content and fixed size in each direction: content 300 by 200 with a fixed
// size of 400 by 150 gives a buffer of 400 by 200. An unchanged size returns early, so the drawn
// pixels and the forms' dirty areas stay as they are.
void FormView::sizeBackBuffer() {
    Size target = contentSize();
    if (fixedSize_)
        target = Size{std::max(target.width, fixed_.width), std::max(target.height, fixed_.height)};
    if (target.width < 0 || target.height < 0) return;
    if (backBuffer_.width() == static_cast<uint32_t>(target.width) &&
        backBuffer_.height() == static_cast<uint32_t>(target.height))
        return;
    backBuffer_.setSize(static_cast<uint32_t>(target.width), static_cast<uint32_t>(target.height),
                        !fixedSize_);
    // Whatever the buffer held means nothing any more.
    for (uint32_t i = 0; i < formCount(); ++i)
        formAtSlot(i)->invalidateAll();
}

void FormView::formResized(Form* form) {
    if (inResize_) return;
    inResize_ = true;
    // Keeps render from drawing a half-finished layout. It has to be lowered again before the
    // render call further down, which would otherwise return false and draw nothing.
    raiseLayoutDepth();
    relayout(form);
    if (form && form == keyboardFocusForm_ && !form->isActive()) dropKeyboardFocus();
    sizeBackBuffer();
    lowerLayoutDepth();
    inResize_ = false;

    Window* win = window();
    if (!win) return;
    if (!autoSizeWindow_) {
        win->invalidate();
        return;
    }
    const Size content = contentSize();
    const WindowSize client = win->getSize(true);
    if (client.width == content.width && client.height == content.height) return;
    // Drawn before the window changes size, so the buffer already holds the new layout when the
    // resize makes the window paint.
    render(backBuffer_, false);
    // The resize that follows must not come back here as a second window resize.
    autoSizeWindow_ = false;
    win->setSize(WindowSize{content.width, content.height}, true);
    autoSizeWindow_ = true;
}

int32_t FormView::relayout(Form* form) {
    restackForms(form);
    return 0;
}

bool FormView::setFixedSize(bool on, const Size* size) {
    fixedSize_ = on;
    if (!on) {
        fixed_ = Size{};
        sizeBackBuffer();
        return true;
    }
    const Size content = contentSize();
    if (!size || size->width < content.width || size->height < content.height) return false;
    fixed_ = *size;
    sizeBackBuffer();
    return true;
}

void FormView::invalidateInWindow(const Region& area) {
    if (Window* win = window()) win->invalidateRegion(area);
}

bool FormView::render(Picture& picture, bool whole) {
    // Also stops a nested call: the depth is raised for the whole drawing, so a form that causes
    // another render from its draw gets false.
    if (layoutDepth() > 0) return false;
    raiseLayoutDepth();
    Region overlayArea;
    // Collects, in host coordinates, what the overlay must redraw: its own dirty area first, then
    // the area of each form drawn below.
    overlay_.takeDirtyRegion(overlayArea);
    Region area;
    Region piece;
    for (Form* form : shownForms()) {
        Rect slot;
        if (!formRect(form, slot)) continue;
        const Rect local{0, 0, clamp32(int64_t{slot.right} - slot.left),
                         clamp32(int64_t{slot.bottom} - slot.top)};
        area.clear();
        // Taken even when whole is set, so that the areas covered by the full redraw are not drawn
        // again on the next tick.
        form->takeDirtyRegion(area);
        if (whole) {
            area.setBounds(local);
        } else {
            // Whatever changes under an open menu is drawn again, so the menu can be drawn over it.
            overlayArea.assign(piece);
            // Moves the overlay's area into the form's coordinates: with the slot's top at 100,
            // rows 120 to 140 become 20 to 40. The intersection below then cuts off what lies
            // outside this form.
            piece.offset(-slot.left, -slot.top);
            regionUnion(area, area, piece);
            const Region bounds(local);
            regionIntersect(area, area, bounds);
        }
        if (area.isEmpty()) continue;
        {
            PictureStateSaver saver(picture);
            if (!picture.isClipping())
                picture.setClipRect(Rect{0, 0, clamp32(picture.width()), clamp32(picture.height())});
            const Point origin = picture.origin();
            // The slot offset is added to the origin the picture already has, not put in its
            // place: an origin of 10 and a slot at 100 give 110. The sum is made in 64 bits and
            // clamped, so it cannot overflow.
            picture.setOrigin(
                Point{clamp32(int64_t{origin.x} + slot.left), clamp32(int64_t{origin.y} + slot.top)});
            form->draw(picture, area);
        }
        // Back to host coordinates, which both the window and the overlay area use.
        area.offset(slot.left, slot.top);
        invalidateInWindow(area);
        regionUnion(overlayArea, overlayArea, area);
    }
    // Last, so that the menu lies over the forms just drawn. No origin is set, as the overlay
    // starts at the host's own origin.
    if (overlay_.isActive() && !overlayArea.isEmpty()) {
        {
            PictureStateSaver saver(picture);
            if (!picture.isClipping())
                picture.setClipRect(Rect{0, 0, clamp32(picture.width()), clamp32(picture.height())});
            overlay_.draw(picture, overlayArea);
        }
        invalidateInWindow(overlayArea);
    }
    lowerLayoutDepth();
    return true;
}

// Overlay and forms tick before the single render, so what they change in this tick is drawn in
// the same tick. A tick arriving during another one is dropped.
void FormView::tickForms(void* tickData) {
    if (ticking_) return;
    ticking_ = true;
    if (overlay_.isActive()) overlay_.event(EventTimer, tickData);
    FormHost::tickForms(tickData);
    render(backBuffer_, false);
    ticking_ = false;
}

void FormView::dropKeyboardFocus() {
    Control* old = keyboardFocus_;
    // Cleared before the control is told, so a call coming back from setFocused finds no focus to
    // drop a second time.
    keyboardFocus_ = nullptr;
    keyboardFocusForm_ = nullptr;
    if (old) old->setFocused(false);
    dropKeyboardGrab();
}

void FormView::setKeyboardFocus(Control* control, Form* form, bool focusable) {
    if (!focusable || !control) {
        dropKeyboardFocus();
        return;
    }
    // Focusing the same control again skips dropKeyboardFocus, which would also end a running
    // keyboard grab.
    if (control == keyboardFocus_) {
        control->setFocused(true);
        return;
    }
    dropKeyboardFocus();
    if (Window* win = window()) win->setFocus();
    keyboardFocus_ = control;
    keyboardFocusForm_ = form;
    control->setFocused(true);
}

void FormView::setKeyboardGrab(Control* control, bool on) {
    if (on) {
        keyboardGrab_ = control;
        if (Window* win = window()) win->setFocus();
        return;
    }
    // A control that no longer holds the grab cannot end another's.
    if (control && control != keyboardGrab_) return;
    keyboardGrab_ = nullptr;
    if (Window* win = window()) win->releaseFocus();
}

void FormView::dropKeyboardGrab() {
    Control* control = keyboardGrab_;
    // Cleared before focusLost: if the control answers with setKeyboardGrab(control, false), that
    // call no longer finds it as the holder and returns without releasing the window's focus.
    keyboardGrab_ = nullptr;
    if (control) control->focusLost();
}

void FormView::controlEnabledChanged(Control* control) {
    if (control && control == keyboardFocus_ && !control->isEnabled()) dropKeyboardFocus();
}

void FormView::controlVisibleChanged(Control* control) {
    if (control && control == keyboardFocus_ && !control->isVisible()) dropKeyboardFocus();
}

bool FormView::setFocusForm(Form* form) {
    if (form == focusForm()) return true;
    FormHost::setFocusForm(form);
    if (Window* win = window()) win->captureMouse();
    return true;
}

bool FormView::clearFocusForm() {
    if (!focusForm()) return false;
    // The focus form goes before the capture: should the release bring a capture-lost event back
    // here, the nested call finds nothing to clear and returns false.
    FormHost::clearFocusForm();
    releaseOwnCapture(window());
    return true;
}

void FormView::setCursor(Form* form, const Cursor* cursor) {
    FormHost::setCursor(form, cursor);
    if (Window* win = window()) win->setCursor(cursor);
}

void FormView::resetCursor() {
    FormHost::resetCursor();
    if (Window* win = window()) win->resetCursor();
}

bool FormView::formRectToHost(Form* form, Rect& rect) {
    // Overlay and host share one coordinate system, so its rectangles and points pass unchanged
    // and count as converted.
    return form == &overlay_ || FormHost::formRectToHost(form, rect);
}

bool FormView::formPointToHost(Form* form, Point& point) {
    return form == &overlay_ || FormHost::formPointToHost(form, point);
}

bool FormView::hostPointToForm(Form* form, Point& point) {
    return form == &overlay_ || FormHost::hostPointToForm(form, point);
}

void FormView::formRectToWindow(Form* form, Rect& rect) {
    formRectToHost(form, rect);
}

void FormView::formPointToWindow(Form* form, Point& point) {
    formPointToHost(form, point);
}

void FormView::formRectToScreen(Form* form, Rect& rect) {
    if (!formRectToHost(form, rect)) return;
    if (Window* win = window()) win->clientRectToScreen(rect);
}

void FormView::formPointToScreen(Form* form, Point& point) {
    if (!formPointToHost(form, point)) return;
    if (Window* win = window()) win->clientToScreen(point);
}

bool FormView::showPopupMenu(Control* menu) {
    if (!menu) return false;
    hidePopupMenu();
    ResourceProvider* provider = site_ ? site_->provider() : nullptr;
    // The site's provider may differ from the one used for the last menu. Resources held through
    // the old provider are released before the switch and acquired again below.
    if (overlay_.resourceProvider() != provider) {
        if (overlay_.holdsResources()) overlay_.releaseResources();
        overlay_.setResourceProvider(provider);
    }
    overlay_.setHost(this);
    overlay_.setSize(contentSize());
    if (!overlay_.holdsResources()) overlay_.acquireResources();
    overlay_.setActive(true);
    overlay_.addControl(menu);
    // hidePopupMenu takes the menu out by this id, not by pointer.
    popupId_ = menu->id();
    return true;
}

void FormView::hidePopupMenu() {
    if (!overlay_.isActive()) return;
    // Hidden first: whatever the menu does as it leaves cannot come back here.
    overlay_.setActive(false);
    overlay_.removeControl(popupId_);
}

void FormView::formDestroyed(Form* form) {
    if (form == &overlay_) return;
    // Asked before the base class forgets the form, as is the focus form below; afterwards neither
    // question could be answered.
    const bool hosted = hostsForm(form);
    if (keyboardFocusForm_ == form || (keyboardFocus_ && formHolds(form, keyboardFocus_))) {
        // The pointers are just cleared, without setFocused or focusLost, so no control of a form
        // being destroyed is called.
        keyboardFocus_ = nullptr;
        keyboardFocusForm_ = nullptr;
    }
    if (keyboardGrab_ && formHolds(form, keyboardGrab_)) keyboardGrab_ = nullptr;
    const bool grabbing = focusForm() == form;
    FormHost::formDestroyed(form);
    if (grabbing) releaseOwnCapture(window());
    if (hosted) formResized(nullptr);
}

// Unlike dropKeyboardGrab, this doesn't tell the control anything; it forgets the pointers and,
// for a grab, gives up the window's focus.
void FormView::controlRemoved(Control* control) {
    if (control == keyboardFocus_) {
        keyboardFocus_ = nullptr;
        keyboardFocusForm_ = nullptr;
    }
    if (control == keyboardGrab_) {
        keyboardGrab_ = nullptr;
        if (Window* win = window()) win->releaseFocus();
    }
}
