#pragma once
// One framework timer: counts down by the module's tick and sends EventTimer to its owner when it falls
// due. Owned by the module's timer list, which is sorted by descending priority. GUI thread only.

#include <cstdint>

class EventReceiver;

class Timer {
public:
    Timer(EventReceiver* owner, int32_t period, int32_t priority)
        : period_(period), remaining_(period), priority_(priority), owner_(owner) {}

    // One tick of tickPeriod ms: fires (and reloads) on the tick at which the timer falls due.
    void tick(int32_t tickPeriod);

    int32_t period() const { return period_; }
    int32_t remaining() const { return remaining_; }
    int32_t priority() const { return priority_; }
    EventReceiver* owner() const { return owner_; }
    bool isBusy() const { return busy_ > 0; }
    bool isDead() const { return dead_; }

private:
    friend class Module;

    Timer* previous_ = nullptr;
    Timer* next_ = nullptr;
    int32_t period_;
    int32_t remaining_;
    int32_t priority_;
    EventReceiver* owner_;
    uint32_t busy_ = 0;
    bool dead_ = false; // stopped while busy: the list removes it after the tick
};
