#pragma once
// Whether a process still runs, asked of the system by its id. Any thread.

namespace platform {

// The id of the calling process.
long currentProcessId();

// False only when the system says that no process has that id now. A process of another user, a process
// that has ended but was not reaped yet, an id out of range and an answer that cannot be had all count as
// running: whoever asks may only throw away what a process left when this says false. An id may be reused,
// so a true answer can stand for another process than the one that was meant.
bool processMayRun(long pid);

} // namespace platform
