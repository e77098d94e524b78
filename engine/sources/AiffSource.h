#pragma once
// The TrackSource of AIFF and AIFF-C files: uncompressed ("NONE") or little-endian ("sowt") PCM, mono or
// stereo, 8, 16 or 24 bits, 1024 frames a block. Samples are scaled to 32000 rather than 32767, as the
// program always has. The name is always "AIFF". One thread at a time; the deck owns it.

#include "engine/sources/PcmFileReader.h"
#include "engine/sources/TrackSource.h"

#include <algorithm>
#include <cstdint>

class AiffSource : public TrackSource {
public:
    static constexpr uint32_t framesPerBlock = PcmFileReader::framesPerBlock;

    ~AiffSource() override { close(); }

    const char* name() const override { return "AIFF"; }
    int32_t sampleRate() const override { return static_cast<int32_t>(sampleRate_); }
    int32_t bitRate() const override;
    int32_t lengthFrames() const override {
        return static_cast<int32_t>(std::min<uint32_t>(pcm_.frames(), INT32_MAX));
    }
    bool open(const char* path) override;
    void close() override;
    int32_t blockSize() const override { return framesPerBlock; }
    int32_t blockCount() const override { return pcm_.blockCount(); }
    int32_t seekBlock(int32_t block) override { return pcm_.seekBlock(block); }
    int32_t currentBlock() const override { return pcm_.currentBlock(); }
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
    void convert(const uint8_t* in, uint32_t count, int16_t* left, int16_t* right) const;

    PcmFileReader pcm_{BinaryStream::bigEndian};
    uint32_t sampleRate_ = 0;
    uint8_t bitsPerSample_ = 0;
    int32_t channels_ = 0;
    uint32_t commonFrames_ = 0; // as the COMM chunk gives them; the reader holds those the file has
    int32_t sampleOrder_ = BinaryStream::bigEndian;
    uint64_t formData_ = 0;
    uint64_t formEnd_ = 0;
};
