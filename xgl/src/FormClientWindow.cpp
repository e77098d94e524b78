/*
 * Answers the window's framework events from the view its site holds at that moment, and hands
 * each one on to that view, after any work done here.
 */
#include "xgl/src/FormClientWindow.h"

#include "xgl/src/FormView.h"
#include "xgl/src/FormViewSite.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/Painter.h"

FormClientWindow::~FormClientWindow() {
    stopTimer(timer_);
    timer_ = nullptr;
}

bool FormClientWindow::open(const WindowSpec& spec) {
    return createChild(spec);
}

bool FormClientWindow::handleEvent(int32_t id, void* data) {
    FormView* view = site_.view();
    bool handled = false;
    switch (id) {
    case EventWindowCreated:
        if (view) view->render(view->backBuffer(), false);
        // A second creation event would otherwise overwrite the pointer to a timer still running.
        stopTimer(timer_);
        timer_ = startTimer(0, timerPriority);
        break;
    case EventWindowDestroyed:
        stopTimer(timer_);
        timer_ = nullptr;
        break;
    case EventPaint:
        if (view && data) {
            // The buffer is shown as it is: no rendering while it is copied.
            Painter* painter = static_cast<PaintEventData*>(data)->painter;
            view->raiseLayoutDepth();
            if (painter) painter->drawPicture(view->backBuffer());
            view->paintHook(painter, data);
            view->lowerLayoutDepth();
            handled = true;
        }
        break;
    default:
        break;
    }
    // The view is asked first: with handled on the left, a paint dealt with above would never
    // reach it.
    return (view && view->handleEvent(id, data)) || handled;
}
