/*
 * Multiplies in 64 bits, then clamps the track length to 0 through INT32_MAX.
 */
#include "engine/sources/TrackSource.h"

#include <cstdint>

int32_t TrackSource::lengthFrames() const {
    int64_t frames = int64_t{blockSize()} * blockCount();
    return frames > INT32_MAX ? INT32_MAX : static_cast<int32_t>(frames < 0 ? 0 : frames);
}
