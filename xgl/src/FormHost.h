#pragma once
// A host of forms: it places up to 64 forms at offsets inside one drawing area, and it is the one object a
// Form talks to about everything outside itself (the window behind it, where it sits, which control holds
// the keyboard focus, the mouse capture and the cursor, coordinate conversion). FormView (FormView.h) is the
// host the program uses; this base keeps the slots, shows and hides forms, routes events to the shown forms
// and converts coordinates between the host and its forms.
//
// A form is shown while its active flag is set; only shown forms take part in drawing, events, the content
// size and the searches. The host does not own its forms unless ownsForms is set (removing a form then
// deletes it); a form that is deleted while hosted takes itself out (formDestroyed), and one whose control
// leaves it tells the host (controlRemoved), so the host never keeps a pointer to either. A 65th form is
// refused. GUI thread only.

#include "xgl/src/Size.h"

#include "uia/src/PictureGeometry.h"

#include <array>
#include <cstdint>
#include <vector>

class Control;
class Cursor;
class Form;
class FormViewSite;

class FormHost {
public:
    static constexpr uint32_t maxForms = 64;

    // Removes every form (deleting them when the host owns its forms).
    virtual ~FormHost();

    // The host this one is nested in (a host inside another host's form); the base ownerContext asks it.
    virtual void setOwner(FormHost* owner);
    // The host's entry for framework events; the base is dispatchHostEvent.
    virtual bool handleEvent(int32_t id, void* data);
    // Hosts form with rect in host coordinates: the form gets the owner context's resource provider when it
    // has none, this host, rect's size and the show state. A form hosted by another host moves: that host
    // hides it and lets go of it (its slots, focus and grabs), without releasing or deleting it. False,
    // doing nothing, for a null form or when the host holds 64 forms already.
    virtual bool addForm(Form* form, const Rect& rect, bool show);
    // At (0, the largest bottom edge of the shown forms) with the form's current size.
    virtual bool appendForm(Form* form, bool show);
    // Form::load first (whatever its result), then addForm / appendForm. False, loading nothing, when the
    // host is full.
    virtual bool loadForm(Form* form, int32_t resourceId, const Rect& rect, bool show);
    virtual bool loadAndAppendForm(Form* form, int32_t resourceId, bool show);
    // Hides the form, takes every slot of it out (the others move up), releases its resources, forgets it
    // as a host and deletes it when the host owns its forms. Nothing for a form not hosted here.
    virtual void removeForm(Form* form);
    virtual void removeAllForms();
    // A hosted form changed size or visibility (null: several did). Base: relayout.
    virtual void formResized(Form* form);
    virtual void showForm(Form* form, bool show);
    // Hides one and shows the other in one layout change.
    virtual void switchForms(Form* hide, Form* show);
    virtual void setFormSize(Form* form, int32_t width, int32_t height);
    // A control of a hosted form was enabled or disabled, shown or hidden.
    virtual void controlEnabledChanged(Control* control) = 0;
    virtual void controlVisibleChanged(Control* control) = 0;
    // Moves the keyboard focus to control of form (focusable true) or drops it (false).
    virtual void setKeyboardFocus(Control* control, Form* form, bool focusable) = 0;
    // Sends every key to control first (on) or ends that (off).
    virtual void setKeyboardGrab(Control* control, bool on) = 0;
    // A transparent form asks for what lies under it to be redrawn; nothing in this program's hosts.
    virtual void transparentFormChanged(Form* form);
    // form has set a focus control: the old focus form's focus control is cleared and form becomes the
    // focus form, which gets every mouse event (views capture the mouse for it).
    virtual bool setFocusForm(Form* form);
    // The focus form's focus control is cleared (views release the capture).
    virtual bool clearFocusForm();
    virtual void setCursor(Form* form, const Cursor* cursor);
    virtual void resetCursor();
    // Ends a keyboard grab; the base asks the host it is nested in.
    virtual void dropKeyboardGrab();
    // When form's size differs from its slot's, the slot takes it and formResized runs. Returns the form's
    // updateControls result.
    virtual int32_t updateFormRect(Form* form);
    // Places the forms anew after form changed; the base redraws every form.
    virtual int32_t relayout(Form* form);
    // The host's tick: every shown form gets EventTimer with data (not re-entered).
    virtual void tickForms(void* tickData);
    // Between a hosted form's coordinates and the host's; false, changing nothing, for a form not hosted.
    virtual bool formRectToHost(Form* form, Rect& rect);
    virtual bool formPointToHost(Form* form, Point& point);
    virtual bool hostPointToForm(Form* form, Point& point);
    // A form point or rectangle in screen coordinates or in the window's client coordinates.
    virtual void formRectToScreen(Form* form, Rect& rect) = 0;
    virtual void formRectToWindow(Form* form, Rect& rect) = 0;
    virtual void formPointToScreen(Form* form, Point& point) = 0;
    virtual void formPointToWindow(Form* form, Point& point) = 0;
    // The site whose resource provider forms without one receive; the base asks the owner host.
    virtual FormViewSite* ownerContext();
    // Host-wide searches over the shown forms (a point in host coordinates).
    virtual Control* controlAt(Point point);
    virtual Control* findControlByTag(int32_t tag);
    // Mouse events to handleMouse, keys to the shown forms until one takes them, EventTimer to tickForms,
    // 100001 (the mouse capture was lost) to every shown form, a drag over to the form under its point,
    // a drop nowhere, everything else to every shown form.
    virtual bool dispatchHostEvent(int32_t id, void* data);
    // To the focus form, else to the form under the point, with the point in that form's coordinates; a
    // move onto another form tells the old one EventMouseLeave and the new one EventMouseEnter.
    virtual bool handleMouse(int32_t id, void* data);
    // Popup menus above all forms: hosts with an overlay put menu there (false: this host has none).
    virtual bool showPopupMenu(Control* menu);
    virtual void hidePopupMenu();
    // A form being deleted leaves the host: its slots and every reference to it go, nothing of it is called.
    virtual void formDestroyed(Form* form);
    // A control leaves its form (removed or about to be deleted): the host drops every reference to it.
    virtual void controlRemoved(Control* control);

    // The largest right and bottom edges of the shown forms ((0, 0) without any).
    Size contentSize() const;
    // The first shown form in slot order whose rectangle holds the point (host coordinates), or null.
    Form* formAt(Point point) const;
    // Moves the form's slots to point, keeping their size.
    void setFormPosition(Form* form, Point point);
    // Stacks the shown forms one below the other at x 0, in slot order; forms from `from` on (all with
    // null) are moved and redrawn.
    void restackForms(Form* from);

    uint32_t formCount() const { return count_; }
    Form* formAtSlot(uint32_t index) const { return index < count_ ? slots_[index].form : nullptr; }
    // The rectangle of the form's first slot; false for a form not hosted here.
    bool formRect(const Form* form, Rect& rect) const;
    bool hostsForm(const Form* form) const { return slotOf(form) >= 0; }
    bool ownsForms() const { return ownsForms_; }
    void setOwnsForms(bool owns) { ownsForms_ = owns; }
    FormHost* owner() const { return owner_; }
    Form* focusForm() const { return focusForm_; }
    Form* hoverForm() const { return hoverForm_; }
    const Cursor* cursor() const { return cursor_; }
    // Nested show and size changes; a view does not render while it is above 0.
    int32_t layoutDepth() const { return layoutDepth_; }
    void raiseLayoutDepth() { ++layoutDepth_; }
    void lowerLayoutDepth() { --layoutDepth_; }

protected:
    FormHost() = default;
    FormHost(const FormHost&) = delete;
    FormHost& operator=(const FormHost&) = delete;

    struct Slot {
        Form* form = nullptr;
        Rect rect;
    };

    // The index of form's first slot, or -1.
    int32_t slotOf(const Form* form) const;
    // Takes every slot of form out; false when it had none.
    bool dropSlots(const Form* form);
    void forgetForm(const Form* form);
    // The shown forms in slot order: a copy, for walks whose steps may add or remove forms (check each with
    // isShownHere before using it).
    std::vector<Form*> shownForms() const;
    bool isShownHere(const Form* form) const;

private:
    void takeResourceProvider(Form* form);
    // Drops a form that moves to another host.
    void letGo(Form* form);

    FormHost* owner_ = nullptr;
    std::array<Slot, maxForms> slots_{};
    uint32_t count_ = 0;
    bool ownsForms_ = false;
    int32_t tickDepth_ = 0;
    int32_t layoutDepth_ = 0;
    Form* focusForm_ = nullptr;
    Form* hoverForm_ = nullptr;
    const Cursor* cursor_ = nullptr;
};
