/*
 * Alternates a timed wait with a pass of the application's work until stop ends the wait early.
 */
#include "app/AppWorkerThread.h"

#include "app/AppCore.h"

#include <chrono>

void AppWorkerThread::stop() {
    {
        // Cleared under the lock, so the wake-up cannot fall between waitPeriod's test and its
        // sleep and be lost.
        std::lock_guard hold(lock_);
        running_.store(false, std::memory_order_release);
    }
    wake_.notify_all();
    if (!handle().valid()) return;
    join();
    closeHandle();
}

bool AppWorkerThread::waitPeriod() {
    std::unique_lock hold(lock_);
    wake_.wait_for(hold, std::chrono::milliseconds(periodMs), [this] { return !isRunning(); });
    return isRunning();
}

void AppWorkerThread::run() {
    while (isRunning() && waitPeriod()) {
        owner_.workerPass();
        passes_.fetch_add(1, std::memory_order_relaxed);
    }
}
