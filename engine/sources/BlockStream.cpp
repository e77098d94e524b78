/*
 * Collects a period's blocks in lanes and reduces them to output blocks by weighted mixing. store
 * finds a lane through the current section's list and marks the range as filled, after which the
 * caller writes samples, weight and pan through block. The mixers gather the lanes of the matching
 * sections, build each block index in a work block and let finish copy it out. filled_ links the
 * two halves: it tells store where a lane can continue and the mixers where it ends.
 */
#include "engine/sources/BlockStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Stops at UINT32_MAX, because a wrapped sum could come out small, or as 0, which finish takes for
// silence.
uint32_t saturatingAdd(uint32_t a, uint64_t b) {
    uint64_t sum = a + b;
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

} // namespace

// A block lasts 128 × 1000 / rate milliseconds, about 2.9 at 44100. The upper clamp keeps block
// indices and counts within uint16_t.
BlockStream::BlockStream(int32_t rate, int32_t blocksPerLane)
    : blocksPerLane_(std::clamp(blocksPerLane, 1, 65535)), rate_(rate),
      msPerBlock_(rate > 0 ? static_cast<float>(1.0 / rate * 128000.0) : 0.0f) {
    size_t laneBlocks = size_t(maxLanes) * size_t(blocksPerLane_);
    samples_ = std::make_unique<float[]>(laneBlocks * blockFrames);
    lanes_ = std::make_unique<AudioBlock[]>(laneBlocks);
    // Block i gets the 128 samples from i × 128 on, in the order block() uses: with 128 blocks per
    // lane, lane 1 block 2 is index 130 and starts at sample 16640.
    for (size_t i = 0; i < laneBlocks; ++i)
        lanes_[i].wrap(samples_.get() + i * blockFrames, blockFrames, static_cast<uint32_t>(rate_));
    workSamples_ = std::make_unique<float[]>(2 * blockFrames);
    for (int i = 0; i < 2; ++i)
        work_[i].wrap(workSamples_.get() + i * blockFrames, blockFrames, static_cast<uint32_t>(rate_));
    reset();
}

void BlockStream::reset() {
    // store never writes the extra last entry of a list, so even a section with five lanes ends in
    // endOfList.
    std::memset(sections_, endOfList, sizeof sections_);
    currentSection_ = 0;
    std::fill(std::begin(filled_), std::end(filled_), 0);
    size_t laneBlocks = size_t(maxLanes) * size_t(blocksPerLane_);
    for (size_t i = 0; i < laneBlocks; ++i) {
        lanes_[i].weight = 0;
        lanes_[i].pan = 0;
    }
}

uint16_t BlockStream::store(uint16_t firstBlock, uint16_t count) {
    int32_t end = int32_t{firstBlock} + count;
    if (end > blocksPerLane_) return noLane;
    uint8_t* list = sections_[currentSection_];
    int slot = 0;
    uint16_t lane = noLane;
    for (; slot < lanesPerSection && list[slot] != endOfList; ++slot) {
        // A lane only grows at its end. With lanes filled to 25 and 10, a store at block 20 passes
        // over the first and takes the second.
        if (filled_[list[slot]] <= firstBlock) {
            lane = list[slot];
            break;
        }
    }
    if (lane == noLane) {
        if (slot >= lanesPerSection) return noLane;
        // The sections share the six lanes, and a lane filled to 0 counts as free.
        const int32_t* free = std::find(std::begin(filled_), std::end(filled_), 0);
        if (free == std::end(filled_)) return noLane;
        lane = static_cast<uint16_t>(free - filled_);
        list[slot] = static_cast<uint8_t>(lane);
    }
    // If the lane ended at 10 and the range starts at 20, blocks 10 to 19 now count as filled, so
    // they need weight 0.
    for (int32_t b = filled_[lane]; b < firstBlock; ++b)
        block(lane, static_cast<uint16_t>(b)).weight = 0;
    filled_[lane] = end;
    for (int32_t b = firstBlock; b < end; ++b) {
        AudioBlock& stored = block(lane, static_cast<uint16_t>(b));
        stored.weight = 0;
        stored.pan = 0;
        stored.sampleRate = static_cast<uint32_t>(rate_);
    }
    return lane;
}

uint16_t BlockStream::laneCount() const {
    const uint8_t* list = sections_[currentSection_];
    uint16_t n = 0;
    while (n < lanesPerSection && list[n] != endOfList)
        ++n;
    return n;
}

uint32_t BlockStream::collectLanes(uint32_t mask, uint8_t* lanes) const {
    uint32_t n = 0;
    for (int s = 0; s < sectionCount; ++s) {
        if ((sectionMask_[s] & mask) == 0) continue;
        for (int i = 0; i < lanesPerSection && sections_[s][i] != endOfList; ++i)
            lanes[n++] = sections_[s][i];
    }
    return n;
}

uint16_t BlockStream::blocksFor(uint16_t blocks, const AudioBlock& out) const {
    // Only whole blocks count: an output of 1000 frames takes 7 blocks, and its last 104 frames
    // are not written.
    uint32_t fit = out.data == nullptr ? 0 : out.frames / blockFrames;
    return static_cast<uint16_t>(std::min({uint32_t{blocks}, uint32_t(blocksPerLane_), fit}));
}

// A block that no lane filled is silence, not whatever the work block held before.
void BlockStream::finish(AudioBlock& work, AudioBlock& out, uint16_t block) {
    if (work.weight == 0) std::fill(work.data, work.data + blockFrames, 0.0f);
    BlockRange range{0, uint32_t{block} * blockFrames, blockFrames};
    out.copyFrom(range, work);
}

uint32_t BlockStream::mixInto(uint16_t blocks, AudioBlock& out, uint32_t mask) {
    uint8_t lanes[sectionCount * lanesPerSection];
    uint32_t n = collectLanes(mask, lanes);
    blocks = blocksFor(blocks, out);
    AudioBlock& work = work_[0];
    for (uint16_t i = 0; i < blocks; ++i) {
        work.weight = 0;
        for (uint32_t l = 0; l < n; ++l) {
            if (filled_[lanes[l]] <= i) continue;
            const AudioBlock& source = block(lanes[l], i);
            BlockRange range{0, 0, blockFrames};
            // work.weight is the sum of the lanes mixed before this one, so it is raised only
            // after the call. The range is made anew for each lane because the operations advance
            // it.
            work.mixFrom(range, source);
            work.weight = saturatingAdd(work.weight, source.weight);
        }
        finish(work, out, i);
    }
    return n;
}

uint32_t BlockStream::mixIntoPair(uint16_t blocks, AudioBlock& a, AudioBlock& b, uint32_t mask) {
    uint8_t lanes[sectionCount * lanesPerSection];
    uint32_t n = collectLanes(mask, lanes);
    blocks = std::min(blocksFor(blocks, a), blocksFor(blocks, b));
    AudioBlock& workA = work_[0];
    AudioBlock& workB = work_[1];
    for (uint16_t i = 0; i < blocks; ++i) {
        workA.weight = 0;
        workB.weight = 0;
        for (uint32_t l = 0; l < n; ++l) {
            if (filled_[lanes[l]] <= i) continue;
            const AudioBlock& source = block(lanes[l], i);
            // Pan -128 sends the block (almost) wholly to a, 127 to b; a share below 1/256 of the block's
            // weight is dropped.
            uint64_t toA = uint64_t{source.weight} * uint64_t(128 - source.pan);
            // The factors add up to 257, so neither side reaches 0. Weight 65536 at pan 0 gives a
            // 32768 and b 33024 after the shift by 8.
            uint64_t toB = uint64_t{source.weight} * uint64_t(source.pan + 129);
            if (toA > 0x7fff) {
                BlockRange range{0, 0, blockFrames};
                workA.mixFrom(range, source, static_cast<uint32_t>(toA >> 8));
                workA.weight = saturatingAdd(workA.weight, toA >> 8);
            }
            if (toB > 0x7fff) {
                BlockRange range{0, 0, blockFrames};
                workB.mixFrom(range, source, static_cast<uint32_t>(toB >> 8));
                workB.weight = saturatingAdd(workB.weight, toB >> 8);
            }
        }
        finish(workA, a, i);
        finish(workB, b, i);
    }
    return n;
}
