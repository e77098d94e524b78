#pragma once
// The session's request to end the program (SIGTERM, as a desktop sends at log-out) turned into a flag that
// the GUI loop reads: the handler only stores into a lock-free atomic, so any thread may be interrupted.
// The loop polls the flag at least every termPollMs while the watch is on, also inside modal loops.

#include <cstdint>

namespace platform {

constexpr uint64_t termPollMs = 100;

// Installs the handler once for the process (the program's start; tests call it themselves).
void watchTermSignal();
bool termSignalWatched();
// True once for each arrival of the signal.
bool takeTermRequest();

} // namespace platform
