#pragma once
// A system event that threads wait for: auto-reset (one set lets one waiter through) unless made with manual
// reset (stays signalled until reset). Any thread may set, reset and wait; the owner creates it and closes it
// once nobody waits: the destructor does not close it. On an event without a handle the calls do nothing.

#include "platform/threads/SyncEvent.h"

using EventReset = platform::EventReset;

class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Creates an unnamed, unsignalled event. False when one exists already (it is kept) or none could be
    // made.
    bool create(EventReset reset = EventReset::Automatic);
    void set();
    void reset();
    // Waits without a time-out.
    void wait();
    void close();

    bool isCreated() const { return handle_ != nullptr; }

private:
    platform::SyncEvent* handle_ = nullptr;
};
