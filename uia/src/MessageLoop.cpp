/*
 * Drives the GUI thread one step at a time: runUntil repeats pumpOnce, which does one kind of work
 * per call, in the order posted calls, termination request, event, timer tick. Events go to the
 * installed sink first and then to the module. The timer is only a deadline kept here, so nothing
 * ticks unless some loop is pumping.
 */
#include "uia/src/MessageLoop.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/GuiCalls.h"
#include "uia/src/Module.h"
#include "uia/src/WindowEventSink.h"

#include "platform/signals/TermSignal.h"
#include "platform/video/VideoBackend.h"

#include <algorithm>

namespace {

constexpr uint32_t theSystemTimer = 1;
WindowEventSink* installedSink = nullptr;

} // namespace

WindowEventSink* setWindowEventSink(WindowEventSink* sink) {
    WindowEventSink* previous = installedSink;
    installedSink = sink;
    return previous;
}

WindowEventSink* windowEventSink() {
    return installedSink;
}

MessageLoop::MessageLoop(Module& module) : module_(module) {
    markGuiThread();
}

void MessageLoop::startSystemTimer() {
    if (timerId_ != 0) return;
    platform::VideoBackend* video = platform::videoBackend();
    // The first tick falls one full period after the start; without a back-end the clock counts as
    // 0.
    nextTickMs_ = (video ? video->nowMs() : 0) + static_cast<uint64_t>(module_.timerPeriod());
    timerId_ = theSystemTimer;
}

void MessageLoop::stopSystemTimer() {
    timerId_ = 0;
}

uint64_t MessageLoop::nextTickMs() const {
    return timerId_ != 0 ? nextTickMs_ : platform::VideoBackend::kNoDeadline;
}

void MessageLoop::timerProc(uint32_t id) {
    // Id 0 means a stopped timer, so it must not match a timerId_ that is 0 too.
    if (id != 0 && id == timerId_) module_.tickTimers();
}

bool MessageLoop::pumpOnce() {
    platform::VideoBackend* video = platform::videoBackend();
    if (!video) return false;
    // A loop that ran posted calls comes back to its caller first: a call may have ended what it waits for.
    if (runGuiCalls() > 0) return true;
    if (platform::takeTermRequest()) {
        module_.terminate();
        return true;
    }
    video->flushPaints();
    platform::VideoEvent event;
    uint64_t deadline = nextTickMs();
    // The signal's flag is read between waits: while it is watched, no wait lasts long.
    if (platform::termSignalWatched()) deadline = std::min(deadline, video->nowMs() + platform::termPollMs);
    // At most one event is handled per call, so runUntil tests its condition again after each.
    if (video->waitEvent(event, deadline) == platform::WaitResult::Event) {
        dispatch(event);
        return true;
    }
    // The wait ended early just to look at the termination flag; no tick is due yet, or no timer
    // runs, so the timers must not advance.
    if (deadline < nextTickMs() && video->nowMs() < nextTickMs()) return true;
    // Like a system timer, a late loop gets one tick, not a burst of the ones it missed.
    uint64_t period = static_cast<uint64_t>(std::max(module_.timerPeriod(), 1));
    uint64_t now = video->nowMs();
    nextTickMs_ += period;
    // With period 40 and a tick due at 1000, a loop that arrives at 1010 keeps the rhythm with
    // 1040; one that arrives at 1130 finds 1040 past and continues from 1170.
    if (nextTickMs_ <= now) nextTickMs_ = now + period;
    timerProc(timerId_);
    return true;
}

void MessageLoop::runUntil(const std::function<bool()>& finished) {
    // The quit flag is tested before finished, so once it is set every nested loop unwinds in
    // turn.
    while (!module_.quitRequested() && !finished())
        if (!pumpOnce()) return;
}

void MessageLoop::dispatch(const platform::VideoEvent& event) {
    // A Quit event that the sink does not consume becomes a CommandQuit, which the module may
    // still refuse.
    if (installedSink && installedSink->handleVideoEvent(event)) return;
    if (event.type == platform::VideoEventType::Quit) {
        CommandEventData command{CommandQuit};
        module_.event(EventCommand, &command);
    }
}

void MessageLoop::addDialogWindow(platform::WindowHandle window) {
    // A window is listed once however often it is added, so one removal is enough.
    if (std::find(dialogs_.begin(), dialogs_.end(), window) == dialogs_.end()) dialogs_.push_back(window);
}

void MessageLoop::removeDialogWindow(platform::WindowHandle window) {
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), window), dialogs_.end());
}
