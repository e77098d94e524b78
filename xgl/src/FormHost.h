#pragma once
// What a Form asks of the host it lives in: the one object that knows the window behind the form, where the
// form sits in it, which control holds the keyboard focus, the mouse capture and the cursor. The form calls
// these operations and nothing else outside itself; the form views and windows implement them. A host does
// not own its forms unless it says so. GUI thread only.

#include "uia/src/PictureGeometry.h"

#include <cstdint>

class Control;
class Cursor;
class Form;

class FormHost {
public:
    virtual ~FormHost() = default;

    // Moves the keyboard focus to control of form (focusable true) or drops it (false).
    virtual void setKeyboardFocus(Control* control, Form* form, bool focusable) = 0;
    // Sends every key to control first (on) or ends that (off).
    virtual void setKeyboardGrab(Control* control, bool on) = 0;
    // form has set a focus control: the window captures the mouse for it.
    virtual bool setFocusForm(Form* form) = 0;
    // The focus form's focus control is cleared and the mouse capture released.
    virtual bool clearFocusForm() = 0;
    virtual void setCursor(Form* form, const Cursor* cursor) = 0;
    virtual void resetCursor() = 0;
    // A control of a hosted form was enabled or disabled, shown or hidden.
    virtual void controlEnabledChanged(Control* control) = 0;
    virtual void controlVisibleChanged(Control* control) = 0;
    // form's size or opacity may have changed; returns the form's updateControls result.
    virtual int32_t updateFormRect(Form* form) = 0;
    // A form point or rectangle in screen coordinates or in the window's client coordinates.
    virtual void formPointToScreen(Form* form, Point& point) = 0;
    virtual void formPointToWindow(Form* form, Point& point) = 0;
    virtual void formRectToScreen(Form* form, Rect& rect) = 0;
    virtual void formRectToWindow(Form* form, Rect& rect) = 0;
    // Host-wide searches over the shown forms (a point in host coordinates).
    virtual Control* controlAt(Point point) = 0;
    virtual Control* findControlByTag(int32_t tag) = 0;

protected:
    FormHost() = default;
    FormHost(const FormHost&) = delete;
    FormHost& operator=(const FormHost&) = delete;
};
