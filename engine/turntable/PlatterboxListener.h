#pragma once
// How a Platterbox channel hands its audio to the application: every whole 128-frame block of input, as
// floats from -1.0 to 1.0, which the application replaces in place with the deck's output audio. Called on
// the channel's real-time worker thread; the call must return well within one request time (12, 20 or 32
// ms) and must not allocate or wait on slow threads. The device does not own its listener.

#include <cstdint>

class PlatterboxListener {
public:
    virtual ~PlatterboxListener() = default;

    // frames is a positive multiple of 128; left and right point at the block's first frame.
    virtual void processBlock(float* left, float* right, uint32_t frames, int32_t deckIndex) = 0;
};
