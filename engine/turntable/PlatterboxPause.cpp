/*
 * Passes a wait to the host in slices, checking the cancel flag before each: 25 ms becomes 10, 10
 * and 5.
 */
#include "engine/turntable/PlatterboxPause.h"

namespace {

constexpr uint32_t kSliceMs = 10;

} // namespace

void platterboxPause(platform::UsbHost& host, uint32_t milliseconds, const std::atomic<bool>* cancel) {
    while (milliseconds > 0) {
        if (cancel && cancel->load(std::memory_order_acquire)) return;
        const uint32_t slice = milliseconds < kSliceMs ? milliseconds : kSliceMs;
        host.pause(slice);
        milliseconds -= slice;
    }
}
