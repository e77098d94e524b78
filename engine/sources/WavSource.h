#pragma once
// The TrackSource of RIFF/WAVE files: integer PCM, mono or stereo, 8 to 32 bits a sample (8-bit unsigned,
// wider ones signed and taken at their top 16 bits), 1024 frames a block. The name is the file's name
// without folder and extension. One thread at a time; the deck owns it.

#include "engine/sources/PcmFileReader.h"
#include "engine/sources/TrackSource.h"

#include <cstdint>
#include <string>

class WavSource : public TrackSource {
public:
    static constexpr uint32_t framesPerBlock = PcmFileReader::framesPerBlock;

    ~WavSource() override { close(); }

    const char* name() const override { return name_.c_str(); }
    int32_t sampleRate() const override { return static_cast<int32_t>(sampleRate_); }
    int32_t bitRate() const override;
    bool open(const char* path) override;
    void close() override;
    int32_t blockSize() const override { return framesPerBlock; }
    int32_t blockCount() const override { return pcm_.blockCount(); }
    int32_t seekBlock(int32_t block) override { return pcm_.seekBlock(block); }
    int32_t currentBlock() const override { return pcm_.currentBlock(); }
    float msPerBlock() const override;
    uint32_t readBlock(int16_t* left, int16_t* right) override;

private:
    bool readChunks(int64_t fileLength);
    bool readFormat(uint32_t size);
    bool takeData(uint64_t start, uint32_t size, int64_t fileLength);
    uint64_t nextChunk(uint64_t body, uint32_t size, int64_t fileLength);
    void convert(const uint8_t* in, uint32_t count, int16_t* left, int16_t* right) const;

    PcmFileReader pcm_{BinaryStream::littleEndian};
    uint32_t sampleRate_ = 44100;
    uint8_t bytesPerSample_ = 0;
    std::string name_;
    bool stereo_ = false;
};
