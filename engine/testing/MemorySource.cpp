/*
 * Serves blocks of computed samples: readBlock fills the block chosen by seekBlock and steps to
 * the next, and frameOfSamples undoes the default encoding.
 */
#include "MemorySource.h"

#include <algorithm>
#include <cmath>

MemorySourceSpec memorySpec(uint32_t frames, int32_t blockSize) {
    MemorySourceSpec spec;
    spec.frames = frames;
    spec.blockSize = blockSize;
    return spec;
}

int32_t MemorySource::blockCount() const {
    // Rounds up so that a partial last block counts: 1323000 frames in blocks of 1024 give 1292.
    // The 64-bit sum cannot wrap.
    return static_cast<int32_t>((uint64_t{spec_.frames} + spec_.blockSize - 1) / spec_.blockSize);
}

int32_t MemorySource::seekBlock(int32_t block) {
    // blockCount() itself is allowed as the end position, where readBlock returns 0.
    block_ = std::clamp(block, 0, blockCount());
    return block_;
}

float MemorySource::msPerBlock() const {
    return spec_.msPerBlock > 0.0f ? spec_.msPerBlock : spec_.blockSize * 1000.0f / spec_.rate;
}

uint32_t MemorySource::readBlock(int16_t* left, int16_t* right) {
    uint64_t first = uint64_t(block_) * spec_.blockSize;
    if (block_ < 0 || first >= spec_.frames) return 0;
    uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(spec_.blockSize, spec_.frames - first));
    for (uint32_t i = 0; i < uint32_t(spec_.blockSize); ++i) {
        uint32_t frame = static_cast<uint32_t>(first + i);
        // A short last block is still padded to blockSize, so both buffers need room for a full
        // block.
        if (i >= count) {
            if (spec_.dirtyTail) continue;
            left[i] = right[i] = 0;
        } else if (spec_.sample) {
            spec_.sample(frame, left[i], right[i]);
        } else {
            // Frame 40000 becomes left 7232 and right 1; frameOfSamples returns 7232 + 32768.
            left[i] = static_cast<int16_t>(frame & 0x7FFF);
            right[i] = static_cast<int16_t>((frame >> 15) & 0x7FFF);
        }
    }
    ++block_;
    return count;
}

uint32_t frameOfSamples(float left, float right) {
    return static_cast<uint32_t>(std::lround(left * 32768.0f)) +
           (static_cast<uint32_t>(std::lround(right * 32768.0f)) << 15);
}
