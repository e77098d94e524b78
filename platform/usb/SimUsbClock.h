#pragma once
// The time of a simulated bus: the real monotonic clock, or a virtual one that jumps ahead whenever a
// waiter would have to wait, so that tests run a stream of many seconds at processor speed and get the same
// packets every time. Any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class SimUsbClock {
public:
    enum class Kind { Real, Virtual };

    explicit SimUsbClock(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    uint64_t nowNs() const;
    // Waits on wake (with lock held) until the clock reaches target or wake is notified; the virtual clock
    // just moves to target.
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, uint64_t targetNs);
    // Lets milliseconds pass without a condition to wait for.
    void pass(uint32_t milliseconds);

private:
    void advanceTo(uint64_t targetNs);

    const Kind kind_;
    std::atomic<uint64_t> virtualNs_{0};
};

} // namespace platform
