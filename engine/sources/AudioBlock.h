#pragma once
// A run of 32-bit float samples of one channel with its sample rate, a mixing weight (0x8000 is unity, 0 a
// silent block) and a pan value for BlockStream::mixIntoPair. The engine moves all audio in these. A block
// owns its samples unless it wraps a foreign buffer (wrap), which it then never frees.
// init and resize allocate and belong to set-up; the copy, mix, resample and gain operations allocate
// nothing, take no lock and are meant for the audio threads. One thread at a time.

#include "engine/sources/BlockRange.h"
#include "engine/sources/Resampler.h"

#include <cstdint>

class AudioBlock {
public:
    static constexpr uint32_t unityWeight = 0x8000;

    AudioBlock() = default;
    ~AudioBlock() { release(); }
    AudioBlock(const AudioBlock&) = delete;
    AudioBlock& operator=(const AudioBlock&) = delete;

    // Weight unity, the rate, then resize. False when the storage could not be had.
    bool init(uint32_t frames, uint32_t rate);
    // Keeps the first min(old, new) samples; 0 frees the storage. On allocation failure the block is left
    // empty (frames 0) and false is returned. A wrapped buffer is let go, never freed.
    bool resize(uint32_t frames);
    // Uses a buffer that belongs to someone else; detach forgets it again.
    void wrap(float* samples, uint32_t frames, uint32_t rate);
    void detach();
    // Detaches a foreign buffer, frees an own one.
    void release();

    // The operations below clip the range to both blocks and advance it by what they did; they return the
    // number of samples written.

    // As if through a temporary buffer, so the source may be this block with overlapping ranges.
    uint32_t copyFrom(BlockRange& range, const AudioBlock& source);
    // Weighted average with the source's weight against this block's; the caller accumulates the weights.
    uint32_t mixFrom(BlockRange& range, const AudioBlock& source);
    // The same with a weight given for the source (BlockStream's pan split).
    uint32_t mixFrom(BlockRange& range, const AudioBlock& source, uint32_t sourceWeight);
    // Writes range.count samples at the destination index, reading the source from the source index on;
    // the source index advances by exactly resampler.sourceFramesFor(count) (what was consumed).
    uint32_t resampleFrom(BlockRange& range, const AudioBlock& source, Resampler& resampler);
    // Step for reading a source of sourceRate at speed into this block's rate; reset also clears the phase
    // and the history.
    void setResampleStep(Resampler& resampler, uint32_t sourceRate, float speed, bool reset) const;
    // Gain up to 1.0 scales (1.0 leaves the block alone); above 1.0 the products are clamped to -1 .. 1.
    void applyGain(float gain);

    int8_t pan = 0;
    uint32_t weight = unityWeight;
    uint32_t sampleRate = 44100;
    uint32_t frames = 0;
    float* data = nullptr;
    bool external = false;
};
