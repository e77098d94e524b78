/*
 * Implements the event with one mutex, one condition variable and counters that remember releases
 * a sleeping waiter has yet to notice.
 */
#include "platform/threads/SyncEvent.h"

namespace platform {

void SyncEvent::set() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (manual_) {
        state_ = true;
        ++sets_;
        wakeUp_.notify_all();
    } else if (waiting_ > releases_) {
        // Counting releases lets two quick sets free two of three waiters; a flag would merge them
        // into one.
        ++releases_;
        wakeUp_.notify_one();
    } else {
        state_ = true;
    }
}

void SyncEvent::reset() {
    std::lock_guard<std::mutex> hold(mutex_);
    state_ = false;
}

void SyncEvent::wait() {
    std::unique_lock<std::mutex> hold(mutex_);
    if (state_) {
        if (!manual_) state_ = false;
        return;
    }
    ++waiting_;
    if (manual_) {
        // A changed count lets the waiter out even if a reset has cleared the flag again.
        const unsigned long seen = sets_;
        wakeUp_.wait(hold, [&] { return state_ || sets_ != seen; });
    } else {
        wakeUp_.wait(hold, [&] { return releases_ > 0; });
        --releases_;
    }
    --waiting_;
}

unsigned SyncEvent::waitingThreads() {
    std::lock_guard<std::mutex> hold(mutex_);
    return waiting_;
}

} // namespace platform
