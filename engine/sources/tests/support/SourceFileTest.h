#pragma once
// What the WAV and AIFF source tests share: a fixture that writes bytes to a file in a temporary folder and
// opens them with the source under test, a block to read into, and the ramp of 16-bit stereo frames they
// play.

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Starts out filled with 7, so a test sees which samples a read left alone.
struct Block {
    std::vector<int16_t> left = std::vector<int16_t>(1024, 7);
    std::vector<int16_t> right = std::vector<int16_t>(1024, 7);
};

// 16-bit stereo samples, little- or big-endian: left = frame, right = -frame.
inline std::vector<uint8_t> stereoRamp16(uint32_t frames, bool bigEndian) {
    ByteWriter w;
    w.bigEndian = bigEndian;
    for (uint32_t i = 0; i < frames; ++i) {
        w.u16(uint16_t(int16_t(i)));
        w.u16(uint16_t(int16_t(-int32_t(i))));
    }
    return w.bytes;
}

template <typename Source> class SourceFileTest : public ::testing::Test {
protected:
    explicit SourceFileTest(std::string fileName) : fileName_(std::move(fileName)) {}

    // Writes the bytes and opens them; the source keeps the file.
    bool openBytes(const std::vector<uint8_t>& bytes) {
        std::string native = folder.file(fileName_);
        writeBytes(native, bytes);
        return source.open(programPath(native).c_str());
    }

    TempFolder folder;
    Source source;

private:
    std::string fileName_;
};
