#pragma once
// The short status marks a Platterbox worker leaves on the console ('A' or 'B' for an open attempt, "R!",
// "C1!" to "C4!", "I!", "M!", "O!", "W!"), each without a line break, and its status lines. Every mark is
// counted and the latest are kept for the probe and the tests; the console sees at most a handful a second
// so that a failing device cannot flood it from the real-time thread. note() is the worker's alone; the
// counts and the history may be read from any thread. Console text goes to the console writer
// (RealtimeConsole.h), which takes no lock, allocates nothing and never waits for the console.

#include <atomic>
#include <cstdint>

enum class PlatterboxMark : uint8_t {
    Open,         // 'A' or 'B'
    ReadRefused,  // "R!"
    WaitFailed1,  // "C1!"
    WaitFailed2,  // "C2!"
    WaitFailed3,  // "C3!"
    WaitFailed4,  // "C4!"
    InputError,   // "I!"
    TooFew,       // "M!"
    OutputBusy,   // "O!"
    WriteRefused, // "W!"
};

class PlatterboxMarks {
public:
    static constexpr int32_t kKinds = 10;
    static constexpr int32_t kHistory = 64;

    // The deck letter of the 'A'/'B' mark; set before the worker starts.
    void setLetter(char letter) { letter_.store(letter, std::memory_order_relaxed); }

    void note(PlatterboxMark mark);
    uint32_t count(PlatterboxMark mark) const;
    // Copies the latest marks, oldest first, up to max; returns how many.
    int32_t recent(PlatterboxMark* out, int32_t max) const;
    // The console text of a mark ("A" stands for the deck letter).
    static const char* text(PlatterboxMark mark);

private:
    static constexpr int32_t kPrintsPerSecond = 8;

    void echo(PlatterboxMark mark);

    std::atomic<char> letter_{'A'};
    std::atomic<uint32_t> counts_[kKinds] = {};
    std::atomic<uint8_t> history_[kHistory] = {};
    std::atomic<uint32_t> written_{0};
    int64_t windowStartMs_ = -1000;
    int32_t printedInWindow_ = 0;
};

// A line for the console from any thread, formatted without allocation; long lines are cut.
void platterboxConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
