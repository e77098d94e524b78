#pragma once
// The frames of an uncompressed PCM file, read a block of 1024 frames at a time: the file stream the owning
// source parses its header through, the block buffer, and the position in frames. Data the file no longer
// holds reads as zero bytes, and a short read is recovered by positioning the stream again on the next block.
// One thread at a time; the source that owns it (WavSource, AiffSource) decides the sample layout.

#include "gp/src/Common/FileStream.h"

#include <algorithm>
#include <cstdint>
#include <memory>

class PcmFileReader {
public:
    static constexpr uint32_t framesPerBlock = 1024;

    // byteOrder is the order of the header's integers (BinaryStream::littleEndian or bigEndian).
    explicit PcmFileReader(int32_t byteOrder);

    FileStream& stream() { return stream_; }
    // Makes frames frames of frameBytes bytes each, from dataStart on, readable from frame 0; false when
    // there are none or the block buffer cannot be had.
    bool start(uint64_t dataStart, uint32_t frames, uint32_t frameBytes);
    void close();

    bool isOpen() const { return open_; }
    uint32_t frames() const { return frames_; }
    int32_t blockCount() const { return static_cast<int32_t>((uint64_t{frames_} + 1023) / 1024); }
    int32_t currentBlock() const { return static_cast<int32_t>((uint64_t{position_} + 1023) / 1024); }
    // Clamps to the blocks there are; returns the frame the next read starts at.
    int32_t seekBlock(int32_t block);

    // Fills framesPerBlock frames of left and right: convert (bytes, count, left, right) turns the count
    // frames read into samples and the rest of the block is silence. Returns count, 0 at the end.
    template <typename Convert> uint32_t readBlock(int16_t* left, int16_t* right, const Convert& convert) {
        uint32_t count = 0;
        const uint8_t* bytes = nextFrames(count);
        if (bytes == nullptr) return 0;
        convert(bytes, count, left, right);
        std::fill(left + count, left + framesPerBlock, int16_t{0});
        std::fill(right + count, right + framesPerBlock, int16_t{0});
        return count;
    }

private:
    const uint8_t* nextFrames(uint32_t& count);

    FileStream stream_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint64_t dataStart_ = 0;
    uint32_t frameBytes_ = 0;
    uint32_t frames_ = 0;
    uint32_t position_ = 0;
    bool open_ = false;
    bool seekPending_ = false;
};
