#pragma once
// How the program's kinds pass the mouse on: a left press makes the control the form's focus control (so
// that the drag reaches it wherever the pointer goes), a left release gives that up, and every button event,
// and moves while the control holds the focus, go to the listeners as NotifyValueChanged {event, record}.
// GUI thread only.

#include <cstdint>

class Control;

// True: the event was a button event (handled). A listener may delete the control meanwhile.
bool relayMouseButton(Control& control, int32_t id, void* data);
// Passes a move on while the control holds the form's focus; never handled.
bool relayMouseMove(Control& control, int32_t id, void* data);
