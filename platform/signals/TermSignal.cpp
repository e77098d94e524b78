#include "platform/signals/TermSignal.h"

#include <atomic>
#include <csignal>

namespace platform {

namespace {

std::atomic<bool> requested{false};
std::atomic<bool> watched{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onTermSignal(int) {
    requested.store(true, std::memory_order_relaxed);
}

} // namespace

void watchTermSignal() {
    if (watched.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = onTermSignal;
    sigemptyset(&action.sa_mask);
    // Slow system calls go on: the loop reads the flag when its wait ends.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

bool termSignalWatched() {
    return watched.load(std::memory_order_relaxed);
}

bool takeTermRequest() {
    return requested.exchange(false, std::memory_order_relaxed);
}

} // namespace platform
