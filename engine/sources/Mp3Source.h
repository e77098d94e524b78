#pragma once
// The TrackSource of MPEG Layer III files: one block is one MPEG frame, found at once through the
// scanner's frame index and decoded by Mp3Decoder. Seeking primes the decoder with at least four frames
// before the target (decoded and thrown away; more where the bit reservoir reaches further back), so a
// block read after a seek has the same samples as when the file is read from its start. A frame that fails to
// decode plays as silence; past the last frame reads give 0. The name is always "Unknown". One thread at a
// time; the deck owns it.

#include "engine/sources/Mp3Decoder.h"
#include "engine/sources/Mp3StreamInfo.h"
#include "engine/sources/Mp3StreamScanner.h"
#include "engine/sources/TrackSource.h"

#include <cstdint>
#include <memory>

class Mp3Source : public TrackSource {
public:
    static constexpr int32_t primingFrames = 4;
    static constexpr int32_t maxPrimingFrames = 64;
    static constexpr size_t feedBytes = 4096;

    Mp3Source() = default;
    ~Mp3Source() override { close(); }

    const char* name() const override { return "Unknown"; }
    int32_t sampleRate() const override;
    int32_t bitRate() const override { return info_ ? info_->bitRate : -1; }
    bool open(const char* path) override;
    void close() override;
    int32_t blockSize() const override { return framesPerBlock_; }
    int32_t blockCount() const override { return scanner_.frameCount(); }
    int32_t seekBlock(int32_t block) override;
    int32_t currentBlock() const override { return currentBlock_; }
    float msPerBlock() const override;
    uint32_t readBlock(int16_t* left, int16_t* right) override;

    bool isVariableBitRate() const { return scanner_.isVariableBitRate(); }

private:
    bool openDecoder(const char* path);
    int32_t primingStart(int32_t block) const;
    size_t feedFromStream(size_t bytes);
    Mp3Decoder::Result decodeNext(size_t& bytes);
    void split(size_t bytes, int16_t* left, int16_t* right) const;
    void silence(int16_t* left, int16_t* right) const;

    std::unique_ptr<Mp3Decoder> decoder_;
    std::unique_ptr<Mp3StreamInfo> info_;
    Mp3StreamScanner scanner_;
    std::unique_ptr<uint8_t[]> input_;
    size_t inputSize_ = 0;
    int32_t framesPerBlock_ = 0;
    int32_t currentBlock_ = -1;
    // A frame failed: the decoder's state is suspect, so the next read seeks to its block afresh.
    bool resyncPending_ = false;
    int16_t output_[Mp3Decoder::maxFrameBytes / 2] = {};
};
