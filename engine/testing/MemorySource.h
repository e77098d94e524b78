#pragma once
// A TrackSource over samples computed on the fly, for deck tests. By default each frame's samples are its
// own index (left the low 15 bits, right the next 15), so a test can tell which frame any sample came from.

#include "engine/sources/TrackSource.h"

#include <cstdint>
#include <functional>
#include <string>

struct MemorySourceSpec {
    int32_t rate = 44100;
    int32_t blockSize = 1024;
    uint32_t frames = 44100 * 60;
    float msPerBlock = 0.0f; // 0: blockSize × 1000 / rate
    int32_t bitRate = -1;
    std::string name = "Memory";
    bool openFails = false;
    // Frames past the end of the last block keep whatever the buffer held, as a careless source would.
    bool dirtyTail = false;
    std::function<void(uint32_t frame, int16_t& left, int16_t& right)> sample;
    // Called by close; a test may hold the closing thread there.
    std::function<void()> onClose;
};

// A spec of frames frames in blocks of blockSize at 44.1 kHz, the rest as the defaults.
MemorySourceSpec memorySpec(uint32_t frames, int32_t blockSize = 1024);

class MemorySource : public TrackSource {
public:
    explicit MemorySource(MemorySourceSpec spec) : spec_(std::move(spec)) {}

    const char* name() const override { return spec_.name.c_str(); }
    int32_t sampleRate() const override { return spec_.rate; }
    int32_t bitRate() const override { return spec_.bitRate; }
    bool open(const char*) override { return !spec_.openFails; }
    void close() override {
        if (spec_.onClose) spec_.onClose();
    }
    int32_t blockSize() const override { return spec_.blockSize; }
    int32_t blockCount() const override;
    int32_t seekBlock(int32_t block) override;
    int32_t currentBlock() const override { return block_; }
    float msPerBlock() const override;
    uint32_t readBlock(int16_t* left, int16_t* right) override;

private:
    MemorySourceSpec spec_;
    int32_t block_ = 0;
};

// The frame index a default MemorySource sample pair encodes, from the deck's float samples.
uint32_t frameOfSamples(float left, float right);
