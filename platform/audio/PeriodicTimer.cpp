/*
 * Runs a callback at a steady period from a thread that sleeps to absolute deadlines. A joinable
 * thread_ is the running state: start refuses while it is set, and the join in stop clears it so
 * the timer can be started again.
 */
#include "platform/audio/PeriodicTimer.h"

#include "platform/threads/NativeThread.h"
#include "platform/threads/ThreadScheduling.h"

#include <cerrno>
#include <ctime>
#include <system_error>

namespace platform {

namespace {

constexpr int32_t timeCritical = 15;
constexpr int64_t nanosPerSecond = 1000000000;

int64_t toNanos(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * nanosPerSecond + t.tv_nsec;
}

timespec fromNanos(int64_t n) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(n / nanosPerSecond);
    t.tv_nsec = static_cast<long>(n % nanosPerSecond);
    return t;
}

int64_t now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return toNanos(t);
}

} // namespace

bool PeriodicTimer::start(uint32_t periodMs, Proc proc, void* user) {
    if (thread_.joinable() || periodMs == 0 || !proc) return false;
    periodMs_ = periodMs;
    proc_ = proc;
    user_ = user;
    // Reset before the thread exists, since loop checks the flag before its first sleep and would
    // otherwise end at once after a restart.
    stopping_.store(false, std::memory_order_relaxed);
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PeriodicTimer::stop() {
    if (!thread_.joinable()) return;
    stopping_.store(true, std::memory_order_release);
    thread_.join();
}

void PeriodicTimer::loop() {
    applyThreadPriority(currentThreadId(), timeCritical);
    const int64_t period = static_cast<int64_t>(periodMs_) * 1000000;
    int64_t deadline = now() + period;
    while (!stopping_.load(std::memory_order_acquire)) {
        const timespec at = fromNanos(deadline);
        // A signal only cuts the sleep short; the same absolute deadline is simply waited for
        // again.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        if (stopping_.load(std::memory_order_acquire)) break;
        proc_(user_);
        deadline += period;
        const int64_t late = now() - deadline;
        // Whole periods are skipped so deadlines keep their grid: with 10 ms, a next deadline of
        // 110 and the time at 137, late is 27 and the deadline becomes 130.
        if (late > period) deadline += (late / period) * period;
    }
}

} // namespace platform
