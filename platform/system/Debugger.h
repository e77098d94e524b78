#pragma once
// Whether a debugger is attached to this process (a tracer, from /proc/self/status). Asked by the fatal
// error path, which must not fail itself: no allocation, no exception, a fixed buffer on the stack. Any
// thread.

#include <cstddef>

namespace platform {

// False when it cannot tell.
bool debuggerAttached() noexcept;

// The verdict on a status text: its "TracerPid:" line names a process other than 0.
bool statusShowsTracer(const char* text, size_t length) noexcept;

} // namespace platform
