#pragma once
// Ends what the scrolling base may still be doing with the mouse (a thumb drag, or paging with its repeat)
// when the window loses the mouse capture: the base itself does not hear of that, and would go on
// scrolling with every later move. A left-button release given to the base ends both. GUI thread only.

#include "xgl/src/SubForm.h"

#include "uia/src/FrameworkEvents.h"

inline void endScrollBarGesture(SubForm& control) {
    if (!control.isDraggingVertical() && !control.isDraggingHorizontal() && !control.isRepeating()) return;
    MouseButtonEventData release{0, 0, 0, MouseButtonLeft, MouseActionUp};
    control.SubForm::handleEvent(EventMouseButton, &release);
}
