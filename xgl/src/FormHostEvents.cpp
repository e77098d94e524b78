// How a form host hands framework events to its forms.
//
//   1000-1099 (mouse)   handleMouse: the focus form while one is set (also outside its rectangle), else the
//                       shown form under the point; the point is in that form's coordinates for the call
//   1100-1199 (keys)    the shown forms in slot order until one handles them
//   2 (tick)            tickForms
//   100001              (the window lost the mouse capture) every shown form, then the focus form is cleared
//   1300 (drag over)    the shown form under the drop point, the point in its coordinates for the call
//   1301 (drop)         nowhere: the drop goes to the receiver that accepted the drag
//   everything else     every shown form, without stopping
//
// Any form may be removed, or the host's forms changed, by a handler: walks go over a copy of the shown
// forms and skip those that left meanwhile.

#include "xgl/src/Control.h"
#include "xgl/src/ControlEvents.h"
#include "xgl/src/Form.h"
#include "xgl/src/FormHost.h"

#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"

namespace {

bool isMouseEvent(int32_t id) {
    return id >= 1000 && id <= 1099;
}

bool isKeyEvent(int32_t id) {
    return id >= 1100 && id <= 1199;
}

// Every mouse event record starts with the point; a call sees it in its form's coordinates and the sender
// gets it back unchanged.
class PointInForm {
public:
    PointInForm(void* data, Point local)
        : at_(static_cast<MouseCrossingEventData*>(data)), saved_{at_->x, at_->y} {
        at_->x = local.x;
        at_->y = local.y;
    }
    ~PointInForm() {
        at_->x = saved_.x;
        at_->y = saved_.y;
    }
    PointInForm(const PointInForm&) = delete;
    PointInForm& operator=(const PointInForm&) = delete;

private:
    MouseCrossingEventData* at_;
    Point saved_;
};

} // namespace

bool FormHost::dispatchHostEvent(int32_t id, void* data) {
    if (isMouseEvent(id)) return handleMouse(id, data);
    if (isKeyEvent(id)) {
        for (Form* form : shownForms())
            if (isShownHere(form) && form->event(id, data)) return true;
        return false;
    }
    if (id == EventTimer) {
        tickForms(data);
        return true;
    }
    if (id == NotifyActivated) {
        for (Form* form : shownForms())
            if (isShownHere(form)) form->event(id, data);
        clearFocusForm();
        return true;
    }
    if (id == EventDragOver) {
        if (!data) return false;
        auto* drop = static_cast<DropState*>(data);
        const Point at{drop->x, drop->y};
        Form* form = formAt(at);
        Point local = at;
        if (!form || !hostPointToForm(form, local)) return false;
        drop->x = local.x;
        drop->y = local.y;
        const bool accepted = form->event(id, data);
        drop->x = at.x;
        drop->y = at.y;
        return accepted;
    }
    if (id == EventDrop) return false;
    bool handled = false;
    for (Form* form : shownForms())
        if (isShownHere(form) && form->event(id, data)) handled = true;
    return handled;
}

bool FormHost::handleMouse(int32_t id, void* data) {
    if (!data) return false;
    const auto* at = static_cast<const MouseCrossingEventData*>(data);
    const Point point{at->x, at->y};
    // The pointer left the window: the form it was over hears it.
    if (id == EventMouseLeave) {
        Form* old = hoverForm_;
        hoverForm_ = nullptr;
        Point local = point;
        if (!old || !hostPointToForm(old, local)) return false;
        PointInForm inForm(data, local);
        return old->event(id, data);
    }
    Form* target = focusForm_ ? focusForm_ : formAt(point);
    // A form the pointer leaves hears it, also when the window tells of an enter without the leave before.
    if ((id == EventMouseMove || id == EventMouseEnter) && target != hoverForm_) {
        Form* old = hoverForm_;
        hoverForm_ = target;
        Point local = point;
        if (old && hostPointToForm(old, local)) {
            if (cursor_) resetCursor();
            MouseCrossingEventData leave{local.x, local.y};
            old->event(EventMouseLeave, &leave);
        }
        local = point;
        if (id == EventMouseMove && target && hoverForm_ == target && hostPointToForm(target, local)) {
            MouseCrossingEventData enter{local.x, local.y};
            target->event(EventMouseEnter, &enter);
        }
        // A form that left the host while it heard of the crossing gets nothing more.
        if (target && slotOf(target) < 0) return false;
    }
    Point local = point;
    if (!target || !hostPointToForm(target, local)) return false;
    PointInForm inForm(data, local);
    return target->event(id, data);
}
