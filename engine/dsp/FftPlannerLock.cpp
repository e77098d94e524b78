/*
 * Creates the shared mutex on first use, independent of static initialisation order.
 */
#include "engine/dsp/FftPlannerLock.h"

std::mutex& fftPlannerMutex() {
    static std::mutex mutex;
    return mutex;
}
