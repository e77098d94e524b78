/*
 * Counts each occurrence, then lets a clock check decide whether the text is printed.
 */
#include "engine/turntable/RealtimeDiagnostic.h"

#include "engine/turntable/RealtimeConsole.h"

#include <cstring>
#include <ctime>

namespace {

int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

void RealtimeDiagnostic::note() {
    count_.fetch_add(1, std::memory_order_relaxed);
    const int64_t now = monotonicMs();
    int64_t last = lastPrintMs_.load(std::memory_order_relaxed);
    // When several threads find the quiet time over at once, the exchange lets one of them print.
    // The starting value of -kQuietMs lets the first note through even at clock zero.
    if (now - last < kQuietMs || !lastPrintMs_.compare_exchange_strong(last, now, std::memory_order_relaxed))
        return;
    realtimeConsole::put(realtimeConsole::Stream::Error, text_, std::strlen(text_));
}
