// How a form hands the host's events to its controls, its per-control timers, and its searches.
//
//   2 (the host's tick)   the timers count down; a due one sends EventTimer with the tick's data to its
//                         control
//   1000-1099 (mouse)     handleMouseEvent: the focus control alone while one is set, else the enabled and
//                         visible controls under the point from the topmost down until one handles it; the
//                         control under the pointer hears one enter and one leave per crossing
//   1100-1199 (keys)      the visible and enabled controls from the topmost down until one handles it
//   100001                (the host's window lost the capture) to the focus control, which is then cleared
//   1300 (drag over)      the visible and enabled controls under the drop point, topmost first, until one
//                         accepts
//   1301 (drop)           not routed: the drop goes to the receiver that accepted the drag
//   everything else       every visible control, enabled or not, from the topmost down, without stopping

#include "xgl/src/Control.h"
#include "xgl/src/Form.h"
#include "xgl/src/FormHost.h"
#include "xgl/src/FormWalk.h"

#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"

#include <algorithm>

namespace {

bool holds(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool isMouseEvent(int32_t id) {
    return id >= 1000 && id <= 1099;
}

bool isKeyEvent(int32_t id) {
    return id >= 1100 && id <= 1199;
}

// Every mouse event record starts with the point.
Point mousePoint(const void* data) {
    const auto* crossing = static_cast<const MouseCrossingEventData*>(data);
    return Point{crossing->x, crossing->y};
}

} // namespace

bool Form::handleEvent(int32_t id, void* data) {
    if (id == EventTimer) {
        tickTimers(data);
        return true;
    }
    if (isMouseEvent(id)) return handleMouseEvent(id, data);
    if (isKeyEvent(id)) return routeKeys(id, data);
    if (id == NotifyActivated) {
        if (Control* control = focus_) {
            Guard guard(*this);
            control->event(id, data);
            if (guard.formDied()) return true;
        }
        killFocus();
        return true;
    }
    if (id == EventDragOver) return routeDragOver(id, data);
    if (id == EventDrop) return false;
    return routeToAll(id, data);
}

bool Form::routeKeys(int32_t id, void* data) {
    Walk walk(*this);
    while (Control* control = walk.next())
        if (control->isVisible() && control->isEnabled() && control->event(id, data)) return true;
    return false;
}

bool Form::routeDragOver(int32_t id, void* data) {
    if (!data) return false;
    const auto* drop = static_cast<const DropState*>(data);
    Walk walk(*this);
    while (Control* control = walk.next()) {
        if (!control->isVisible() || !control->isEnabled()) continue;
        // The drop point is read each time: a control may move it while it looks.
        if (!holds(control->bounds(), Point{drop->x, drop->y})) continue;
        if (control->event(id, data)) return true;
    }
    return false;
}

bool Form::routeToAll(int32_t id, void* data) {
    bool handled = false;
    Walk walk(*this);
    while (Control* control = walk.next())
        if (control->isVisible() && control->event(id, data)) handled = true;
    return handled;
}

bool Form::handleMouseEvent(int32_t id, void* data) {
    if (id == EventMouseLeave) {
        if (Control* control = hover_) {
            hover_ = nullptr;
            Guard guard(*this);
            control->event(EventMouseLeave, data);
            if (guard.formDied()) return false;
        }
        hover_ = nullptr;
        pointer_ = nullptr;
        resetCursor();
        return false;
    }
    const bool pointerEvent = id == EventMouseButton || id == EventMouseMove || id == EventMouseWheel;
    if (pointerEvent && focus_) return focus_->event(id, data);
    if (!data) return false;
    const Point point = mousePoint(data);
    // The pointer came into the form: the control under it is entered by the hover change alone. Handed the
    // host's event as well, it would count two enters against the one leave it hears later, and a switch
    // would keep its hover frame after the pointer had gone.
    if (id == EventMouseEnter) {
        Control* under = findControlAt(point);
        return under != hover_ && changeHover(under, point);
    }

    pointer_ = nullptr;
    bool handled = false;
    {
        Walk walk(*this);
        while (Control* control = walk.next()) {
            // Hidden controls take no clicks: a hidden button must not act for its dialog.
            if (!control->isEnabled() || !control->isVisible() || !holds(control->bounds(), point)) continue;
            if (!pointer_) pointer_ = control;
            if (control->event(id, data)) {
                handled = true;
                break;
            }
        }
        if (walk.formDied()) return handled;
    }
    if (pointer_ != hover_) changeHover(pointer_, point);
    pointer_ = nullptr;
    return handled;
}

bool Form::changeHover(Control* pointer, Point point) {
    Control* old = hover_;
    hover_ = pointer;
    MouseCrossingEventData crossing{point.x, point.y};
    Guard guard(*this);
    if (old) {
        resetCursor();
        old->event(EventMouseLeave, &crossing);
        if (guard.formDied()) return false;
    }
    return pointer && hover_ == pointer && contains(pointer) && pointer->event(EventMouseEnter, &crossing);
}

void Form::addTimer(Control* control, int32_t timerId, int32_t period) {
    if (!control) return;
    period = std::max(period, 0);
    for (Timer& timer : timers_) {
        if (timer.control == control && timer.id == timerId) {
            timer.period = period;
            timer.countdown = period;
            return;
        }
    }
    timers_.push_back(Timer{control, timerId, period, period});
}

void Form::removeTimer(Control* control, int32_t timerId) {
    for (Timer& timer : timers_)
        if (timer.control == control && timer.id == timerId) timer.control = nullptr;
    if (!ticking_) std::erase_if(timers_, [](const Timer& timer) { return timer.control == nullptr; });
}

void Form::dropTimersOf(const Control* control) {
    for (Timer& timer : timers_)
        if (timer.control == control) timer.control = nullptr;
    if (!ticking_) std::erase_if(timers_, [](const Timer& timer) { return timer.control == nullptr; });
}

size_t Form::timerCount() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& timer) { return timer.control; }));
}

void Form::tickTimers(void* data) {
    // Handlers may add and remove timers, or controls, while the list is walked: removed entries are only
    // marked until the walk is over, and entries added meanwhile start counting on the next tick.
    const bool outer = !ticking_;
    ticking_ = true;
    Guard guard(*this);
    const size_t count = timers_.size();
    for (size_t i = 0; i < count && i < timers_.size(); ++i) {
        if (!timers_[i].control) continue;
        if (timers_[i].countdown > 0) {
            --timers_[i].countdown;
            continue;
        }
        timers_[i].countdown = timers_[i].period;
        timers_[i].control->event(EventTimer, data);
        if (guard.formDied()) return;
    }
    if (!outer) return;
    ticking_ = false;
    std::erase_if(timers_, [](const Timer& timer) { return timer.control == nullptr; });
}

Control* Form::controlAtDeep(int32_t x, int32_t y) {
    const Point point{x, y};
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        Control* control = *it;
        if (!control->isEnabled() || !control->isVisible() || !holds(control->bounds(), point)) continue;
        if (control->tag() >= 0) return control;
        if (FormHost* host = control->subHost())
            if (Control* hit = host->controlAt(point)) return hit;
    }
    return nullptr;
}

Control* Form::findControlByTag(int32_t tag) {
    if (tag < 0) return nullptr;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        Control* control = *it;
        if (control->tag() == tag) return control;
        if (control->tag() < 0)
            if (FormHost* host = control->subHost())
                if (Control* hit = host->findControlByTag(tag)) return hit;
    }
    return nullptr;
}
