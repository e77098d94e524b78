#pragma once
// The TrackSource of AIFF and AIFF-C files: uncompressed ("NONE") or little-endian ("sowt") PCM, mono or
// stereo, 8, 16 or 24 bits, 1024 frames a block. Samples are scaled to 32000 rather than 32767, as the
// program always has. The name is always "AIFF". One thread at a time; the deck owns it.

#include "engine/sources/TrackSource.h"
#include "gp/src/Common/FileStream.h"

#include <algorithm>
#include <cstdint>
#include <memory>

class AiffSource : public TrackSource {
public:
    static constexpr uint32_t framesPerBlock = 1024;

    AiffSource();
    ~AiffSource() override { close(); }

    const char* name() const override { return "AIFF"; }
    int32_t sampleRate() const override { return static_cast<int32_t>(sampleRate_); }
    int32_t bitRate() const override;
    int32_t lengthFrames() const override {
        return static_cast<int32_t>(std::min<uint32_t>(frames_, INT32_MAX));
    }
    bool open(const char* path) override;
    void close() override;
    int32_t blockSize() const override { return framesPerBlock; }
    int32_t blockCount() const override { return static_cast<int32_t>((uint64_t{frames_} + 1023) / 1024); }
    int32_t seekBlock(int32_t block) override;
    int32_t currentBlock() const override {
        return static_cast<int32_t>((uint64_t{position_} + 1023) / 1024);
    }
    float msPerBlock() const override;
    uint32_t readBlock(int16_t* left, int16_t* right) override;

private:
    struct Chunk {
        uint64_t body = 0;
        uint32_t size = 0;
    };

    bool findForm(int64_t fileLength);
    bool findChunk(const char* id, Chunk& chunk);
    bool readCommon(bool compressed);
    bool readSoundData(int64_t fileLength);
    uint32_t frameBytes() const { return uint32_t(channels_) * (bitsPerSample_ / 8u); }
    void convert(uint32_t count, int16_t* left, int16_t* right) const;

    bool open_ = false;
    FileStream stream_;
    bool seekPending_ = false;
    uint64_t dataStart_ = 0;
    uint32_t sampleRate_ = 0;
    uint8_t bitsPerSample_ = 0;
    int32_t channels_ = 0;
    uint32_t frames_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    uint32_t position_ = 0;
    int32_t sampleOrder_ = BinaryStream::bigEndian;
    uint64_t formData_ = 0;
    uint64_t formEnd_ = 0;
};
