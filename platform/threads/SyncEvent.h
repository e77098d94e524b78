#pragma once
// A system event: a signalled flag that threads wait for. An auto-reset event lets one waiter through per
// set and clears itself; a manual-reset event stays signalled, letting every waiter through, until reset.
// Any thread may set, reset and wait; the owner creates and deletes it while nobody waits.

#include <condition_variable>
#include <mutex>

namespace platform {

enum class EventReset { Automatic, Manual };

class SyncEvent {
public:
    explicit SyncEvent(EventReset mode) : manual_(mode == EventReset::Manual) {}
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    void set();
    void reset();
    // Waits without a time-out until the event is signalled.
    void wait();
    // Threads inside wait() now; lets tests know that their waiters have arrived.
    unsigned waitingThreads();

private:
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool state_ = false;
    const bool manual_;
    // A set releases the threads waiting at that moment even when a reset follows before they run.
    unsigned waiting_ = 0;
    unsigned releases_ = 0;  // auto-reset: waiters let through and not yet gone
    unsigned long sets_ = 0; // manual reset: sets so far
};

} // namespace platform
