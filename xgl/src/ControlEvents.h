#pragma once
// The notifications every control kind shares, and the record most of them carry. A control reports what
// the user did to its listeners (ControlListener) as one of these numbers; kinds with richer news (menus,
// trees, lists) send records of their own under the 1001xx numbers. Plain values, GUI thread.

#include <cstdint>

enum ControlNotification : int32_t {
    // The control was operated: a button pressed or released, a knob moved, a value or text committed, a menu
    // command taken. Hosts also send it as an event to a form whose window lost the mouse capture.
    NotifyActivated = 100001,
    // Keyboard focus gained (value 1) or lost (value 0); hosts send it as an event to tell a control that it
    // lost the focus.
    NotifyFocusChanged = 100002,
    // A value changed, or a mouse event passed on, with the causing event.
    NotifyValueChanged = 100003,
    NotifyEditStarted = 100004,
    NotifyEditEnded = 100005,
    NotifyItemMouse = 100101,     // a mouse button event on an item (or a popup menu tree closed)
    NotifyItemDragStart = 100102, // a drag started from an item
    NotifyItemDragOver = 100103,  // something is dragged over an item; a listener's true accepts it
    NotifyItemDrop = 100104,      // something was dropped on an item
    NotifyItemSelected = 100105,
    NotifyItemDeselected = 100106,
    NotifyItemActivated = 100107, // a tree node expanded, or a list row activated
    NotifyItemCollapsed = 100108,
    NotifyColumnResizing = 100110,
    NotifySortColumnChanged = 100111,
};

// The record of the shared notifications: the framework event that caused it (1000 mouse button, 1001
// mouse move, 1002 wheel, 0 none) with that event's record, and a value whose meaning the sending kind gives.
struct ControlEventData {
    int32_t sourceEvent = 0;
    const void* sourceData = nullptr;
    int32_t value = 0;
};
