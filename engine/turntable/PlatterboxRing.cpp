/*
 * Moves audio from input packets through the listener to output packets. The front of the queue
 * stays at index 0: places below processed_ are ready to send, and those from there to
 * writePosition_ await the listener. Storing advances writePosition_ by step_, process advances
 * processed_ by whole blocks, and buildOutput takes frames from the front and shifts the rest
 * down. adaptStep steers the level through the step used by later stores.
 */
#include "engine/turntable/PlatterboxRing.h"

#include <cstring>

namespace {

constexpr float kToFloat = 1.0f / 32768.0f;
// Differs from the input scale, so an untouched sample can shift by one: 16384 becomes 0.5, then
// 16383.5, and is cut to 16383.
constexpr float kToSample = 32767.0f;
// The accumulator only ever needs its remainder below one frame; bounding it keeps it from overflowing
// after hours of streaming without changing a single packet.
constexpr int32_t kAccumulatorCap = 999;

int16_t readSample(const uint8_t* at) {
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

void writeSample(uint8_t* at, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    at[0] = static_cast<uint8_t>(bits & 0xff);
    at[1] = static_cast<uint8_t>(bits >> 8);
}

} // namespace

PlatterboxRing::PlatterboxRing() {
    reset();
}

// The old samples may stay, since process reads only below writePosition_. The output accumulator
// keeps its remainder.
void PlatterboxRing::reset() {
    writePosition_ = 0.0f;
    step_ = kStartStep;
    processed_ = 0;
}

int16_t PlatterboxRing::toSample(float value) {
    const float scaled = value * kToSample;
    if (scaled != scaled) return 0; // NaN from a misbehaving listener
    // The limits are tested before the cast, because converting an out-of-range float to an
    // integer is undefined.
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    return static_cast<int16_t>(scaled);
}

// At step 0.997 from position 0 the next position is 0.997, still place 0, so the second frame
// overwrites the first. At step 1.01 from 10.995 it is 12.005, so one frame fills places 10 and
// 11.
bool PlatterboxRing::store(int16_t left, int16_t right) {
    const auto index = static_cast<int32_t>(writePosition_);
    const float next = writePosition_ + step_;
    // When full, the position is pinned to the last place, which keeps the index in bounds for
    // later calls.
    if (next >= static_cast<float>(kFrames)) {
        frames_[2 * index] = left;
        frames_[2 * index + 1] = right;
        writePosition_ = static_cast<float>(kFrames - 1);
        return false;
    }
    // A step above 1 passes over a place now and then: the frame fills it too, so that no stale frame from
    // an earlier turn is played there.
    const auto end = static_cast<int32_t>(next);
    for (int32_t i = index; i < end || i == index; ++i) {
        frames_[2 * i] = left;
        frames_[2 * i + 1] = right;
    }
    writePosition_ = next;
    return true;
}

bool PlatterboxRing::storePacket(const uint8_t* bytes, int32_t length) {
    // The length is the device's word: never read past the packet's room.
    if (length > kInputPacketBytes) length = kInputPacketBytes;
    // Four bytes make a stereo frame; an incomplete one at the end is ignored, so 223 bytes give
    // 55 frames.
    for (int32_t offset = 0; offset + 4 <= length; offset += 4)
        if (!store(readSample(bytes + offset), readSample(bytes + offset + 2))) return false;
    return true;
}

bool PlatterboxRing::storeSilence(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i)
        if (!store(0, 0)) return false;
    return true;
}

void PlatterboxRing::adaptStep(int32_t packetsPerRequest) {
    // For 32 packets the target is 1568 frames. A level of 1600 gives step 0.98, while 1500 would
    // give 1.045 and is held to 1.01.
    const float target = 45.0f * static_cast<float>(packetsPerRequest) + static_cast<float>(kBlock);
    // An empty ring asks for the fastest fill; dividing by its zero level would not.
    float step = writePosition_ > 0.0f ? target / writePosition_ : kMaxStep;
    if (step < kMinStep) step = kMinStep;
    if (step > kMaxStep) step = kMaxStep;
    step_ = step;
}

uint32_t PlatterboxRing::process(PlatterboxListener* listener, int32_t deckIndex) {
    const float available = writePosition_ - static_cast<float>(processed_);
    if (available < static_cast<float>(kBlock)) return 0;
    // Only whole blocks go out: position 300.4 with 128 processed leaves 172.4, hence one block of
    // 128. The rest waits for a later call.
    const auto count = static_cast<uint32_t>(available / kBlock) * kBlock;
    const uint32_t first = processed_;
    for (uint32_t i = first; i < first + count; ++i) {
        // The float arrays use the same indices as the ring, so the listener gets one contiguous
        // run without wrapping.
        left_[i] = frames_[2 * i] * kToFloat;
        right_[i] = frames_[2 * i + 1] * kToFloat;
    }
    if (listener) listener->processBlock(left_ + first, right_ + first, count, deckIndex);
    for (uint32_t i = first; i < first + count; ++i) {
        frames_[2 * i] = toSample(left_[i]);
        frames_[2 * i + 1] = toSample(right_[i]);
    }
    processed_ += count;
    return count;
}

void PlatterboxRing::buildOutput(uint8_t* out, int32_t packets) {
    int32_t taken = 0;
    for (int32_t p = 0; p < packets; ++p) {
        // A packet earns 44.1 frames but has room for 44. The remainder grows by 100 a packet; at
        // the tenth the sum is 45000, the count of 45 is cut to 44, and the remainder of 1000 is
        // capped.
        accumulator_ += 44100;
        int32_t count = accumulator_ / 1000;
        if (count > kOutputPacketFrames) count = kOutputPacketFrames;
        accumulator_ -= 1000 * count;
        if (accumulator_ > kAccumulatorCap) accumulator_ = kAccumulatorCap;
        for (int32_t f = 0; f < count; ++f) {
            // Once the processed frames run out, the rest of the packets is filled with silence.
            // With a null buffer the frames still count as taken, so the level falls as if they
            // had been sent.
            const bool have = static_cast<uint32_t>(taken) < processed_;
            if (out) {
                uint8_t* at = out + (p * kOutputPacketFrames + f) * 4;
                writeSample(at, have ? frames_[2 * taken] : int16_t{0});
                writeSample(at + 2, have ? frames_[2 * taken + 1] : int16_t{0});
            }
            if (have) ++taken;
        }
    }
    removeFront(taken);
}

void PlatterboxRing::removeFront(int32_t count) {
    if (count <= 0) return;
    // The place at the write position is included because with a step below 1 it may already hold
    // a frame. Removing 256 at position 300.4 moves 45 frames down and leaves position 44.4.
    const int32_t end = static_cast<int32_t>(writePosition_) + 1;
    const int32_t keep = end > count ? (end < kFrames ? end : kFrames) - count : 0;
    if (keep > 0) std::memmove(frames_, frames_ + 2 * count, static_cast<size_t>(keep) * 4);
    writePosition_ -= static_cast<float>(count);
    // Cannot wrap below zero, since buildOutput takes no more than processed_ frames.
    processed_ -= static_cast<uint32_t>(count);
}
