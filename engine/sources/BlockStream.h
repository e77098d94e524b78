#pragma once
// The engine's period buffer: the decks store their rendered 128-frame blocks in lanes, and the block
// processing reduces the lanes of a period to output blocks by weighted averaging. Six lanes of 128 blocks,
// grouped in four sections of at most five lanes; the mixing operations take the sections whose lane mask
// matches theirs (section 0 has mask 1, the others 0).
// All storage (about 400 KB) is made at construction; reset, store and the mixing operations allocate
// nothing and take no lock. Used by the audio thread that holds the application's audio lock.

#include "engine/sources/AudioBlock.h"

#include <cstdint>
#include <memory>

class BlockStream {
public:
    static constexpr int sectionCount = 4;
    static constexpr int maxLanes = 6;
    static constexpr int lanesPerSection = 5;
    static constexpr uint32_t blockFrames = 128;
    // store's answer when no lane can take the blocks; the caller skips them.
    static constexpr uint16_t noLane = 0xFFFF;

    explicit BlockStream(int32_t rate = 44100, int32_t blocksPerLane = 128);
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    // Empties every section and lane; every block silent (weight 0, pan 0).
    void reset();
    // The lane into which the caller writes blocks firstBlock .. firstBlock + count - 1 of the current
    // section, with a silent gap before them where the lane held fewer; the stored blocks get weight 0,
    // pan 0 and the stream's rate (the caller then writes samples, weight and pan). noLane when the range
    // does not fit a lane or no lane is free.
    uint16_t store(uint16_t firstBlock, uint16_t count);
    uint16_t laneCount() const;
    AudioBlock& block(uint16_t lane, uint16_t index) { return lanes_[lane * blocksPerLane_ + index]; }

    // Writes blocks × 128 mixed samples into out (as far as out holds them); a block that no lane filled
    // comes out silent. Returns the number of lanes taken; blocks 0 only counts them.
    uint32_t mixInto(uint16_t blocks, AudioBlock& out, uint32_t mask);
    // The same into a pair, each lane block split between a and b by its pan.
    uint32_t mixIntoPair(uint16_t blocks, AudioBlock& a, AudioBlock& b, uint32_t mask);

    int32_t sampleRate() const { return rate_; }
    int32_t blocksPerLane() const { return blocksPerLane_; }
    float msPerBlock() const { return msPerBlock_; }

private:
    static constexpr uint8_t endOfList = 255;

    uint32_t collectLanes(uint32_t mask, uint8_t* lanes) const;
    uint16_t blocksFor(uint16_t blocks, const AudioBlock& out) const;
    void finish(AudioBlock& work, AudioBlock& out, uint16_t block);

    uint8_t sections_[sectionCount][lanesPerSection + 1];
    int32_t currentSection_ = 0;
    uint32_t sectionMask_[sectionCount] = {1, 0, 0, 0};
    int32_t blocksPerLane_;
    int32_t rate_;
    float msPerBlock_;
    std::unique_ptr<float[]> samples_;
    std::unique_ptr<AudioBlock[]> lanes_;
    int32_t filled_[maxLanes] = {};
    AudioBlock work_[2];
    std::unique_ptr<float[]> workSamples_;
};
