#pragma once
// A console diagnostic that real-time code may raise as often as it likes: every occurrence is counted, but
// the text reaches stderr at most once every ten seconds, handed to the console writer (RealtimeConsole.h)
// so that neither a flood nor a stalled console can reach the audio thread. Safe from any thread.

#include <atomic>
#include <cstdint>

class RealtimeDiagnostic {
public:
    constexpr explicit RealtimeDiagnostic(const char* text) : text_(text) {}

    void note();
    uint32_t count() const { return count_.load(std::memory_order_relaxed); }

private:
    static constexpr int64_t kQuietMs = 10000;

    const char* text_;
    std::atomic<uint32_t> count_{0};
    std::atomic<int64_t> lastPrintMs_{-kQuietMs};
};
