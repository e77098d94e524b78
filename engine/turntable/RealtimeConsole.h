#pragma once
// Console text from real-time threads. put() copies a short text into a fixed ring of slots and wakes a
// writer thread of its own; it takes no lock, allocates nothing and never waits for the console, so a pipe
// or terminal that stops taking text can never stall a Platterbox worker or a timecode decoder. The writer
// thread starts with the program and writes the slots to stdout or stderr in the order they were taken.
// Text that finds every slot taken, or that comes after the writer has stopped at exit, is dropped and
// counted. Any thread.

#include <cstddef>
#include <cstdint>

namespace realtimeConsole {

enum class Stream : uint8_t { Out, Error };

// The longest text a slot holds; longer texts are cut.
constexpr size_t slotBytes = 160;

void put(Stream stream, const char* text, size_t length);
// Texts dropped so far because no slot was free.
uint32_t dropped();

} // namespace realtimeConsole
