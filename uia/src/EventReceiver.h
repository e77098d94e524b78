#pragma once
// The root of everything that receives framework events: the main module, windows, forms and controls.
// Senders call event(); subclasses override handleEvent(). A receiver's timers live in the current
// module's list; a receiver that dies takes its timers with it. GUI thread only.

#include <cstdint>

class Timer;

class EventReceiver {
public:
    EventReceiver() = default;
    virtual ~EventReceiver();
    EventReceiver(const EventReceiver&) = delete;
    EventReceiver& operator=(const EventReceiver&) = delete;

    // True when the event was handled.
    virtual bool event(int32_t id, void* data) { return handleEvent(id, data); }
    virtual bool handleEvent(int32_t id, void* data);

    // A timer of this receiver in the current module (period 0: the module's tick); null without a module.
    Timer* startTimer(int32_t period, int32_t priority);
    // Ignores null and timers of other receivers.
    void stopTimer(Timer* timer);
};
