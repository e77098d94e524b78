#pragma once
// The frames of one Platterbox channel between its input and its output stream: a ring of 4096 16-bit
// stereo frames filled at a fractional write position whose step (0.9 .. 1.01 ring places per input frame)
// drops or repeats input frames so that the level holds near 45 n + 128 frames for n packets a request; the
// listener processes whole 128-frame blocks in place, and each output packet takes 44 processed frames from
// the front. Owned by the device and used only by its worker thread; nothing here allocates.

#include "engine/turntable/PlatterboxListener.h"

#include <cstdint>

class PlatterboxRing {
public:
    static constexpr int32_t kFrames = 4096;
    static constexpr int32_t kBlock = 128;
    static constexpr int32_t kInputPacketBytes = 224;
    static constexpr int32_t kOutputPacketFrames = 44;
    static constexpr int32_t kOutputPacketBytes = kOutputPacketFrames * 4;
    static constexpr float kStartStep = 0.997f;
    static constexpr float kMinStep = 0.9f;
    static constexpr float kMaxStep = 1.01f;

    PlatterboxRing();

    // An empty ring at the start step.
    void reset();
    // Stores the frames of a good input packet of length bytes, at most one packet's room. False when the
    // ring filled up and the rest of the packet was dropped.
    bool storePacket(const uint8_t* bytes, int32_t length);
    // Silent frames in place of a spoiled packet.
    bool storeSilence(int32_t frames);
    // Sets the step that brings the level to 45 n + 128 frames.
    void adaptStep(int32_t packetsPerRequest);
    // Hands the whole blocks after the processed frames to the listener (none: the frames pass unchanged
    // but for the scaling) and takes its output back; returns the frames processed now.
    uint32_t process(PlatterboxListener* listener, int32_t deckIndex);
    // Fills packets output packets of 176 bytes at out (null: builds nothing, as for a buffer still in use)
    // and removes the frames sent from the ring.
    void buildOutput(uint8_t* out, int32_t packets);

    float writePosition() const { return writePosition_; }
    float step() const { return step_; }
    uint32_t processed() const { return processed_; }
    int32_t outputAccumulator() const { return accumulator_; }
    // The frame at a ring index (tests).
    int16_t left(int32_t index) const { return frames_[2 * index]; }
    int16_t right(int32_t index) const { return frames_[2 * index + 1]; }

    // The sample the device sends for a processed float.
    static int16_t toSample(float value);

private:
    bool store(int16_t left, int16_t right);
    void removeFront(int32_t count);

    int16_t frames_[kFrames * 2] = {};
    float left_[kFrames] = {};
    float right_[kFrames] = {};
    float writePosition_ = 0.0f;
    float step_ = kStartStep;
    uint32_t processed_ = 0;
    int32_t accumulator_ = 0;
};
