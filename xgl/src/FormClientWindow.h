#pragma once
// The child window of a FormWindow that covers its whole client area and shows the form view: it owns the
// framework timer whose ticks (every 40 ms tick of the module) make the view tick its forms and render,
// copies the view's back buffer to the screen when it is painted, and passes every event it receives to the
// view. It has the keyboard focus while its dialog is active. GUI thread only; owned by its FormWindow.

#include "uia/src/FrameWindow.h"

class FormViewSite;
class Timer;

class FormClientWindow : public FrameWindow {
public:
    // The view is the one of site (looked up at every event, so a new view of the site is followed).
    explicit FormClientWindow(FormViewSite& site) : site_(site) {}
    ~FormClientWindow() override;

    // A visible child of the spec's parent; without both position and size in the spec it covers the
    // parent's whole client area.
    bool open(const WindowSpec& spec);
    // Creation renders the view and starts the timer, destruction stops it, a paint copies the back buffer
    // (no rendering meanwhile) and calls the view's paint hook; then every event goes to the view. True
    // when the window or the view handled it.
    bool handleEvent(int32_t id, void* data) override;

    Timer* timer() const { return timer_; }
    // Priority of the tick timer among the module's timers (lower ticks later).
    static constexpr int32_t timerPriority = -10;

private:
    FormViewSite& site_;
    Timer* timer_ = nullptr;
};
