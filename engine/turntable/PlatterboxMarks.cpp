/*
 * Records worker marks and writes console text. A mark is counted, put into a circular history and
 * then echoed, subject to a limit per second that affects the console alone. One thread writes, so
 * plain loads and stores suffice for the history position, and readers synchronise through
 * written_.
 */
#include "engine/turntable/PlatterboxMarks.h"

#include "engine/turntable/RealtimeConsole.h"
#include "gp/src/Common/Timing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void writeConsole(const char* text, size_t length) {
    realtimeConsole::put(realtimeConsole::Stream::Out, text, length);
}

} // namespace

const char* PlatterboxMarks::text(PlatterboxMark mark) {
    // Indexed by the enum's value, so the order must match PlatterboxMark and the length kKinds.
    static const char* const texts[kKinds] = {"A", "R!", "C1!", "C2!", "C3!", "C4!", "I!", "M!", "O!", "W!"};
    return texts[static_cast<int32_t>(mark)];
}

void PlatterboxMarks::note(PlatterboxMark mark) {
    counts_[static_cast<int32_t>(mark)].fetch_add(1, std::memory_order_relaxed);
    const uint32_t at = written_.load(std::memory_order_relaxed);
    history_[at % kHistory].store(static_cast<uint8_t>(mark), std::memory_order_relaxed);
    // Released after the slot is filled, so a reader that sees the new total also sees the mark.
    written_.store(at + 1, std::memory_order_release);
    echo(mark);
}

void PlatterboxMarks::echo(PlatterboxMark mark) {
    const int64_t now = ticksToMilliseconds(readTickCounter());
    // A new window opens at the first mark at least a second after the last one opened, not on a
    // fixed beat.
    if (now - windowStartMs_ >= 1000) {
        windowStartMs_ = now;
        printedInWindow_ = 0;
    }
    if (printedInWindow_++ >= kPrintsPerSecond) return;
    if (mark == PlatterboxMark::Open) {
        const char letter = letter_.load(std::memory_order_relaxed);
        // A single character without a terminator, hence the explicit length.
        writeConsole(&letter, 1);
        return;
    }
    const char* t = text(mark);
    writeConsole(t, std::strlen(t));
}

uint32_t PlatterboxMarks::count(PlatterboxMark mark) const {
    return counts_[static_cast<int32_t>(mark)].load(std::memory_order_relaxed);
}

int32_t PlatterboxMarks::recent(PlatterboxMark* out, int32_t max) const {
    const uint32_t end = written_.load(std::memory_order_acquire);
    uint32_t available = end < kHistory ? end : kHistory;
    if (max < 0) max = 0;
    if (available > static_cast<uint32_t>(max)) available = static_cast<uint32_t>(max);
    // With 70 marks written and max 10, first is 60, and the copy reads slots 60 to 63 and then 0
    // to 5.
    const uint32_t first = end - available;
    for (uint32_t i = 0; i < available; ++i)
        out[i] =
            static_cast<PlatterboxMark>(history_[(first + i) % kHistory].load(std::memory_order_relaxed));
    return static_cast<int32_t>(available);
}

void platterboxConsole(const char* format, ...) {
    char line[160];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the full text would need, or a negative value on failure. A
    // text of 200 characters is therefore written as the 159 that fit before the terminator.
    if (length <= 0) return;
    const size_t size =
        static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1;
    writeConsole(line, size);
}
