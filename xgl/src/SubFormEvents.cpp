// How the scrolling base works the mouse: thumb drags, paging on the tracks with its auto-repeat, and the
// wheel.
//
// Paging steps by 85 % of the content rectangle's height, on the horizontal bar as well, and repeats every
// fifth event of the control's timers until the thumb has passed the point where the track was pressed. A
// thumb grabbed with Ctrl held hands the drag to the kind (dragHorizontalRelative / dragVerticalRelative)
// instead of scrolling. When the window loses the mouse capture (100001) no release will come: the drag or
// the paging ends there, and the kind still hears of the loss.

#include "xgl/src/SubForm.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/ControlEvents.h"
#include "xgl/src/WheelNotch.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <algorithm>
#include <bit>

namespace {

// 0.8499999642: one unit below the float nearest to 0.85.
constexpr float pageFraction = std::bit_cast<float>(0x3F599999u);

bool holds(const Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The thumb, or a 16-pixel area centred on it when it is shorter, along y (vertical) or x.
Rect grabArea(const Rect& thumb, bool vertical) {
    Rect area = thumb;
    const int32_t grab = SubForm::thumbGrabLength;
    if (vertical && int64_t{thumb.bottom} - thumb.top < grab) {
        area.bottom = clamp32((int64_t{thumb.top} + thumb.bottom + grab) / 2);
        area.top = clamp32(int64_t{area.bottom} - grab);
    } else if (!vertical && int64_t{thumb.right} - thumb.left < grab) {
        area.right = clamp32((int64_t{thumb.left} + thumb.right + grab) / 2);
        area.left = clamp32(int64_t{area.right} - grab);
    }
    return area;
}

int32_t truncate(double value) {
    return clamp32(static_cast<int64_t>(std::clamp(value, -2147483648.0, 2147483647.0)));
}

} // namespace

bool SubForm::handleEvent(int32_t id, void* data) {
    const bool base = Control::handleEvent(id, data);
    switch (id) {
    case EventTimer:
        repeatStep();
        return base;
    case NotifyActivated: // the window lost the mouse capture
        release();
        return base;
    case EventMouseWheel: {
        if (!data) return base;
        const auto* wheelData = static_cast<const MouseWheelEventData*>(data);
        return wheel(wheelData->delta, wheelData->modifiers);
    }
    case EventMouseMove: {
        if (!data) return base;
        const auto* moveData = static_cast<const MouseMoveEventData*>(data);
        return move(moveData->x, moveData->y, moveData->modifiers);
    }
    case EventMouseButton: {
        if (!data) return base;
        const auto* button = static_cast<const MouseButtonEventData*>(data);
        if (button->button != MouseButtonLeft) return base;
        if (button->action == MouseActionUp) return release();
        return press(button->x, button->y, button->modifiers);
    }
    default:
        return base;
    }
}

int32_t SubForm::pageStep() const {
    const int64_t height = int64_t{content_.bottom} - content_.top;
    return truncate(static_cast<double>(height) * static_cast<double>(pageFraction));
}

void SubForm::startPaging(int32_t x, int32_t y, int32_t stepX, int32_t stepY) {
    scrollTo(clamp32(int64_t{scrollX_} + stepX), clamp32(int64_t{scrollY_} + stepY));
    repeating_ = true;
    repeatX_ = x;
    repeatY_ = y;
    repeatStepX_ = stepX;
    repeatStepY_ = stepY;
    repeatTowardStart_ = stepX + stepY > 0;
    countdown_ = repeatCountdown;
    startTimer(0, repeatCountdown);
}

void SubForm::startDrag(bool vertical, int32_t x, int32_t y, int32_t modifiers) {
    draggingVertical_ = vertical;
    draggingHorizontal_ = !vertical;
    dragOriginX_ = x;
    dragOriginY_ = y;
    originScrollX_ = scrollX_;
    originScrollY_ = scrollY_;
    relativeDrag_ = (modifiers & KeyCtrl) != 0;
    dragShift_ = (modifiers & KeyShift) != 0;
}

bool SubForm::press(int32_t x, int32_t y, int32_t modifiers) {
    const Rect verticalGrab = grabArea(verticalThumb_, true);
    const Rect horizontalGrab = grabArea(horizontalThumb_, false);
    if (holds(verticalGrab, x, y))
        startDrag(true, x, y, modifiers);
    else if (holds(verticalTrack_, x, y))
        startPaging(x, y, 0, y >= verticalGrab.bottom ? -pageStep() : pageStep());
    else if (holds(horizontalGrab, x, y))
        startDrag(false, x, y, modifiers);
    else if (holds(horizontalTrack_, x, y))
        startPaging(x, y, x >= horizontalGrab.right ? -pageStep() : pageStep(), 0);
    else
        return false;
    // The form sends this control every mouse event until the release.
    setFocus();
    invalidate(0);
    return true;
}

bool SubForm::move(int32_t x, int32_t y, int32_t modifiers) {
    if (!draggingVertical_ && !draggingHorizontal_)
        return holds(verticalTrack_, x, y) || holds(horizontalTrack_, x, y);
    const bool vertical = draggingVertical_;
    const bool shift = (modifiers & KeyShift) != 0;
    // A change of Shift starts the drag afresh from here, so the view does not jump.
    if (!relativeDrag_ && shift != dragShift_) {
        dragOriginX_ = x;
        dragOriginY_ = y;
        originScrollX_ = scrollX_;
        originScrollY_ = scrollY_;
    }
    dragShift_ = shift;
    const float factor = shift ? (vertical ? fineFactorY_ : fineFactorX_) : 1.0f;
    const int64_t d = vertical ? int64_t{dragOriginY_} - y : int64_t{dragOriginX_} - x;
    const int64_t shown =
        vertical ? int64_t{content_.bottom} - content_.top : int64_t{content_.right} - content_.left;
    if (relativeDrag_) {
        const float m = shift ? 0.05f : 1.0f;
        const float amount = shown != 0 ? m * static_cast<float>(d) / static_cast<float>(shown) : 0.0f;
        const bool redraw = vertical ? dragVerticalRelative(amount) : dragHorizontalRelative(amount);
        if (redraw) invalidate(0);
        return true;
    }
    updateLayout();
    int32_t w = 0;
    int32_t h = 0;
    contentSize(w, h);
    const int64_t total = vertical ? h : w;
    const int64_t range = std::max<int64_t>(0, total - shown);
    const float ratio = total < shown ? 1.0f : static_cast<float>(shown) / static_cast<float>(total);
    const int32_t origin = vertical ? originScrollY_ : originScrollX_;
    int64_t scroll =
        truncate(static_cast<double>(origin) +
                 (1.0 / static_cast<double>(ratio)) * static_cast<double>(d) * static_cast<double>(factor));
    scroll = std::clamp<int64_t>(scroll, -range, 0);
    if (vertical) {
        scrollX_ = originScrollX_;
        scrollY_ = clamp32(scroll);
    } else {
        scrollY_ = originScrollY_;
        scrollX_ = clamp32(scroll);
    }
    invalidate(0);
    return true;
}

bool SubForm::release() {
    bool result = false;
    if (draggingVertical_ || draggingHorizontal_) {
        if (relativeDrag_) {
            endRelativeDrag();
            relativeDrag_ = false;
        }
        draggingVertical_ = draggingHorizontal_ = false;
        if (hasFocus()) killFormFocus();
        result = true;
    }
    if (repeating_) {
        if (hasFocus()) killFormFocus();
        stopTimer(0);
        repeating_ = false;
    }
    return result;
}

void SubForm::repeatStep() {
    if (!repeating_) return;
    if (--countdown_ > 0) return;
    bool go = false;
    if (repeatStepY_ != 0)
        go = repeatTowardStart_ ? repeatY_ < verticalThumb_.top : repeatY_ > verticalThumb_.bottom;
    else
        go = repeatTowardStart_ ? repeatX_ < horizontalThumb_.left : repeatX_ > horizontalThumb_.right;
    if (go) {
        scrollTo(clamp32(int64_t{scrollX_} + repeatStepX_), clamp32(int64_t{scrollY_} + repeatStepY_));
        invalidate(0);
    }
    countdown_ = repeatCountdown;
}

bool SubForm::wheel(int32_t delta, int32_t modifiers) {
    const int64_t unit = (modifiers & KeyCtrl) ? int64_t{content_.right} - content_.left : lineHeight();
    const int64_t amount = int64_t{delta} * unit / wheelNotchDelta();
    if (modifiers & KeyShift)
        scrollTo(clamp32(int64_t{scrollX_} - amount), scrollY_);
    else
        scrollTo(scrollX_, clamp32(int64_t{scrollY_} + amount));
    invalidate(0);
    return true;
}
