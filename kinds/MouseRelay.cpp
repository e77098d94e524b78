/*
 * Handles the mouse for the program's control kinds: their handleEvent passes button and move
 * events here, and the form focus marks whether a drag is under way.
 */
#include "kinds/MouseRelay.h"

#include "xgl/src/Control.h"

#include "uia/src/FrameworkEvents.h"

bool relayMouseButton(Control& control, int32_t id, void* data) {
    if (id != EventMouseButton) return false;
    const auto* button = static_cast<const MouseButtonEventData*>(data);
    // With null data the focus stays as it is, but the listeners are still told.
    if (button && button->button == MouseButtonLeft) {
        if (button->action == MouseActionUp) {
            if (control.hasFocus()) control.killFormFocus();
        } else if (!control.hasFocus()) {
            control.setFocus();
        }
    }
    // Last: a listener may delete the control.
    control.notifyValueChanged(id, data);
    return true;
}

bool relayMouseMove(Control& control, int32_t id, void* data) {
    if (id == EventMouseMove && control.hasFocus()) control.notifyValueChanged(id, data);
    return false;
}
