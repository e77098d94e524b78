#pragma once
// The application's housekeeping thread: once a second, while it runs, it makes one pass of the
// application's periodic work (AppCore::workerPass). Created with the application object, started at the
// lowest priority at the end of its open, stopped first thing when the application stores its data (the
// running flag cleared, the thread woken and joined without a time-out), deleted with the application.
// stop runs on the GUI thread; the pass runs on this thread.

#include "gp/src/Common/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class AppCore;

class AppWorkerThread : public Thread {
public:
    static constexpr uint32_t periodMs = 1000;

    explicit AppWorkerThread(AppCore& owner) : owner_(owner) {}

    // Clears the running flag and wakes the thread from its wait, so that it ends at once (a pass under way
    // finishes first); then joins it and closes its handle. Nothing for a thread that never started.
    void stop();
    bool isRunning() const { return running_.load(std::memory_order_acquire); }
    uint32_t passes() const { return passes_.load(std::memory_order_relaxed); }

protected:
    void run() override;

private:
    // Waits one period; false when the thread is to end.
    bool waitPeriod();

    AppCore& owner_;
    std::atomic<bool> running_{true};
    std::atomic<uint32_t> passes_{0};
    std::mutex lock_;
    std::condition_variable wake_;
};
