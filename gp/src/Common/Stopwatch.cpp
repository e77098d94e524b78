/*
 * Each call overwrites its own reading, so a stopwatch can be reused.
 */
#include "gp/src/Common/Stopwatch.h"

#include "gp/src/Common/Timing.h"

int64_t Stopwatch::start() {
    return start_ = readTickCounter();
}

int64_t Stopwatch::stop() {
    return stop_ = readTickCounter();
}
