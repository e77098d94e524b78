#pragma once
// A periodic timer on a thread of its own, in place of the multimedia timer: the procedure runs every period
// on absolute deadlines of the monotonic clock (a late pass does not shift the ones after it; passes missed
// by more than a period are dropped, not caught up). The thread asks for real-time scheduling and runs at
// normal priority where the system refuses it.
//
// The owner starts and stops it on one thread; stop returns once the thread has ended, so no pass runs
// afterwards. The procedure must not stop its own timer.

#include <atomic>
#include <cstdint>
#include <thread>

namespace platform {

class PeriodicTimer {
public:
    using Proc = void (*)(void* user);

    PeriodicTimer() = default;
    ~PeriodicTimer() { stop(); }
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // False when already running, for a period of 0 or when no thread could be made.
    bool start(uint32_t periodMs, Proc proc, void* user);
    void stop();
    bool running() const { return thread_.joinable(); }

private:
    void loop();

    std::thread thread_;
    std::atomic<bool> stopping_{false};
    uint32_t periodMs_ = 0;
    Proc proc_ = nullptr;
    void* user_ = nullptr;
};

} // namespace platform
