#pragma once
// The module's message loop over the window back-end, with the one system timer that drives the 40 ms tick
// of every framework timer. Every loop of the program (the main loop and any modal loop nested in it) runs
// through pumpOnce, so timers keep ticking while a dialog runs its own loop; calls that other threads post to
// the GUI thread (GuiCalls.h) run there too. Owned by the Module; GUI thread only.

#include "platform/video/VideoEvent.h"

#include <cstdint>
#include <functional>
#include <vector>

class Module;

class MessageLoop {
public:
    // The thread that makes the loop is the GUI thread.
    explicit MessageLoop(Module& module);
    ~MessageLoop() { stopSystemTimer(); }
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    void startSystemTimer();
    void stopSystemTimer();
    uint32_t systemTimerId() const { return timerId_; }
    // The system timer's call: ticks the module's timers when id is the running timer's.
    void timerProc(uint32_t id);
    // When the next tick is due on the back-end's clock (UINT64_MAX while no system timer runs).
    uint64_t nextTickMs() const;

    // Runs the calls posted to the GUI thread, or else waits for the next event or the next tick, whichever
    // comes first, and handles it. False when there is no window back-end.
    bool pumpOnce();
    // Handles events until finished() says so or the module is asked to quit.
    void runUntil(const std::function<bool()>& finished);

    // The modeless dialogs that get dialog-message processing.
    void addDialogWindow(platform::WindowHandle window);
    void removeDialogWindow(platform::WindowHandle window);
    const std::vector<platform::WindowHandle>& dialogWindows() const { return dialogs_; }

private:
    void dispatch(const platform::VideoEvent& event);

    Module& module_;
    uint32_t timerId_ = 0;
    uint64_t nextTickMs_ = 0;
    std::vector<platform::WindowHandle> dialogs_;
};
