#pragma once
// Plain sleeping of the calling thread.

#include <cstdint>

namespace platform {

// Sleeps the calling thread for at least the given time; signals do not cut it short. 0 yields the processor.
void sleepMilliseconds(uint32_t milliseconds);

} // namespace platform
