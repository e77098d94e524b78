#pragma once
// The interface through which dialogs, pages and panels learn what the user did with a control: every
// notification of a control (ControlEvents.h) reaches each of its listeners in the order they were added.
// Listeners are not owned by the controls they listen to. GUI thread only.

#include <cstdint>

class ControlListener {
public:
    // True when the listener handled the notification. data is the notification's record (or null).
    virtual bool onControlEvent(int32_t controlId, int32_t notification, const void* data) = 0;

protected:
    ControlListener() = default;
    ControlListener(const ControlListener&) = default;
    ControlListener& operator=(const ControlListener&) = default;
    ~ControlListener() = default;
};
