/*
 * Routes module events and keeps the timers in a doubly linked list, highest priority first. An
 * event passes from event through dispatch to handleEvent, and overrides can step in at each
 * stage. The first timer added starts the loop's system timer and removing the last one stops it;
 * each system tick comes back through tickTimers.
 */
#include "uia/src/Module.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Timer.h"
#include "uia/src/Window.h"

#include "gp/src/Common/MessageBox.h"

#include <new>

Module::Module() : messageLoop_(std::make_unique<MessageLoop>(*this)) {}

Module::~Module() {
    // The loop goes first: its destructor stops the system timer before the timers are deleted.
    messageLoop_.reset();
    while (first_) {
        Timer* timer = first_;
        first_ = timer->next_;
        delete timer;
    }
    last_ = nullptr;
}

bool Module::event(int32_t id, void* data) {
    try {
        return dispatch(id, data, mainWindow_);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("Cannot process GUI event!");
        return false;
    }
}

bool Module::handleEvent(int32_t id, void* data) {
    if (id != EventCommand || !data || static_cast<CommandEventData*>(data)->command != CommandQuit)
        return false;
    bool allow = true;
    // The query goes through the virtual handleEvent, so a derived module can clear allow; this
    // base version leaves it true.
    handleEvent(EventQueryQuit, &allow);
    if (allow) {
        if (mainWindow_) mainWindow_->destroy();
        quit_ = true;
    }
    return true;
}

void Module::close(bool) {
    if (first_) messageLoop_->stopSystemTimer();
}

void Module::report(const char*, int32_t) {}

bool Module::dispatch(int32_t id, void* data, Window*) {
    return handleEvent(id, data);
}

void Module::run() {
    messageLoop_->runUntil([] { return false; });
}

Timer* Module::addTimer(EventReceiver* owner, int32_t period, int32_t priority) {
    bool wasEmpty = first_ == nullptr;
    auto* timer = new Timer(owner, period, priority);
    Timer* before = first_;
    // Equal priorities keep their order of arrival: adding 3 to 5, 3, 1 puts it between the old 3
    // and the 1. If no lower priority exists, before ends null and the timer is appended.
    while (before && before->priority_ >= priority)
        before = before->next_;
    timer->next_ = before;
    timer->previous_ = before ? before->previous_ : last_;
    (timer->previous_ ? timer->previous_->next_ : first_) = timer;
    (before ? before->previous_ : last_) = timer;
    if (wasEmpty) messageLoop_->startSystemTimer();
    return timer;
}

void Module::unlink(Timer* timer) {
    (timer->previous_ ? timer->previous_->next_ : first_) = timer->next_;
    (timer->next_ ? timer->next_->previous_ : last_) = timer->previous_;
}

void Module::removeTimer(Timer* timer) {
    if (!timer) return;
    // A busy timer is still in use further up the call stack, so deleting it here would free it
    // under its own tick.
    if (timer->busy_ > 0) {
        timer->dead_ = true;
        return;
    }
    unlink(timer);
    delete timer;
    if (!first_) messageLoop_->stopSystemTimer();
}

void Module::removeTimersOf(const EventReceiver* owner) {
    for (Timer* timer = first_; timer;) {
        Timer* next = timer->next_;
        if (timer->owner_ == owner) {
            // A busy timer outlives this call, so it must let go of its owner now.
            timer->owner_ = nullptr;
            removeTimer(timer);
        }
        timer = next;
    }
}

void Module::tickTimers() {
    for (Timer* timer = first_; timer;) {
        timer->tick(tickPeriod_);
        Timer* next = timer->next_; // read after the tick: the tick may stop or add timers
        // In a nested loop the timer may still be busy in an outer tick; removeTimer then just
        // marks it again and the outer pass deletes it.
        if (timer->dead_) removeTimer(timer);
        timer = next;
    }
}
