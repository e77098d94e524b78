/*
 * Real time is read from the monotonic clock and waiting for it blocks, while virtual time is one
 * atomic counter that waits and pauses push forward through advanceTo.
 */
#include "platform/usb/SimUsbClock.h"

#include "platform/clock/MonotonicClock.h"
#include "platform/clock/Sleep.h"

#include <chrono>

namespace platform {

uint64_t SimUsbClock::nowNs() const {
    return kind_ == Kind::Real ? monotonicNanoseconds() : virtualNs_.load(std::memory_order_acquire);
}

// Time only moves forward: a failed exchange reloads now, so asking for 3 ms after another thread
// reached 5 ms leaves it at 5.
void SimUsbClock::advanceTo(uint64_t targetNs) {
    uint64_t now = virtualNs_.load(std::memory_order_acquire);
    while (now < targetNs && !virtualNs_.compare_exchange_weak(now, targetNs, std::memory_order_acq_rel)) {
    }
}

void SimUsbClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                            uint64_t targetNs) {
    if (kind_ == Kind::Virtual) {
        advanceTo(targetNs);
        return;
    }
    const uint64_t now = nowNs();
    // A notification or a spurious wake-up can end this early, so the caller must check its
    // condition again.
    if (targetNs > now) wake.wait_for(lock, std::chrono::nanoseconds(targetNs - now));
}

void SimUsbClock::pass(uint32_t milliseconds) {
    if (kind_ == Kind::Real) {
        sleepMilliseconds(milliseconds);
        return;
    }
    advanceTo(nowNs() + uint64_t{milliseconds} * 1000000u);
    // Give other threads their turn, as a real sleep would.
    sleepMilliseconds(0);
}

} // namespace platform
