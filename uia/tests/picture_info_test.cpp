/*
 * Checks the record of frame and border settings that a picture carries, both in memory and as
 * bytes in a stream. sampleInfo builds a record with distinct values, which is written into a
 * memory block, inspected byte by byte, and read back for expectSame to compare. Both byte orders
 * are covered, and so is a stream that ends too early.
 */
#include "uia/src/Picture.h"
#include "uia/src/PictureInfo.h"

#include "gp/src/Common/BinaryStream.h"
#include "gp/src/Common/MemoryFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

PictureInfo sampleInfo() {
    PictureInfo info;
    info.setTransparent(true);
    info.setHorizontalFrames(true);
    info.setFrameCount(3);
    info.setTopBottomBorders(true);
    info.setLeftRightBorders(true);
    // Clearing this flag after both were set shows that the left and right flag next to it
    // survives.
    info.setTopBottomBorders(false);
    info.setTopBorder(4);
    info.setBottomBorder(5);
    info.setLeftBorder(6);
    info.setRightBorder(-7);
    return info;
}

void expectSame(const PictureInfo& a, const PictureInfo& b) {
    EXPECT_EQ(a.isTransparent(), b.isTransparent());
    EXPECT_EQ(a.frameLayout(), b.frameLayout());
    EXPECT_EQ(a.frameCount(), b.frameCount());
    EXPECT_EQ(a.borderFlags(), b.borderFlags());
    EXPECT_EQ(a.topBorder(), b.topBorder());
    EXPECT_EQ(a.bottomBorder(), b.bottomBorder());
    EXPECT_EQ(a.leftBorder(), b.leftBorder());
    EXPECT_EQ(a.rightBorder(), b.rightBorder());
}

TEST(PictureInfoRecord, SettersKeepTheirOwnBits) {
    const PictureInfo info = sampleInfo();
    EXPECT_EQ(info.frameLayout(), 2);
    EXPECT_EQ(info.borderFlags(), PictureInfo::leftRightBorders);
    PictureInfo defaults;
    EXPECT_FALSE(defaults.isTransparent());
    EXPECT_EQ(defaults.frameLayout(), 1);
    EXPECT_EQ(defaults.frameCount(), 0);
}

TEST(PictureInfoRecord, WritesThirtyThreeBytesInTheStreamsOrder) {
    for (int32_t order : {BinaryStream::littleEndian, BinaryStream::bigEndian}) {
        std::array<unsigned char, 40> block{};
        MemoryFile file;
        ASSERT_TRUE(file.open(FileMode::Update, block.data(), static_cast<int32_t>(block.size())));
        BinaryStream stream(file);
        stream.setByteOrder(order);
        PictureInfo written = sampleInfo();
        ASSERT_TRUE(written.write(stream));
        // The record is one byte for transparency and eight 32-bit numbers, 1 + 8 * 4 = 33.
        EXPECT_EQ(file.tell(), 33);
        const bool little = order == BinaryStream::littleEndian;
        EXPECT_EQ(block[little ? 0 : 3], 1);      // version
        EXPECT_EQ(block[4], 1);                   // transparent
        EXPECT_EQ(block[little ? 5 : 8], 2);      // layout
        // -7 is 0xFFFFFFF9 and fills bytes 29 to 32, so its low byte 0xF9 comes first in
        // little-endian order and last in big-endian order.
        EXPECT_EQ(block[little ? 29 : 32], 0xF9); // right border -7
        EXPECT_EQ(block[little ? 32 : 29], 0xFF);

        // Writing left the position at 33, so the stream must go back to the start before the
        // record can be read.
        ASSERT_TRUE(file.seek(0, SeekFromBegin));
        Picture read; // a Picture reads the record the same way
        ASSERT_TRUE(read.read(stream));
        expectSame(read, written);
    }
}

TEST(PictureInfoRecord, ShortRecordChangesNothingAndFails) {
    std::array<unsigned char, 40> block{};
    MemoryFile file;
    ASSERT_TRUE(file.open(FileMode::Update, block.data(), static_cast<int32_t>(block.size())));
    BinaryStream stream(file);
    PictureInfo written = sampleInfo();
    ASSERT_TRUE(written.write(stream));

    MemoryFile shortFile;
    // With 32 bytes only the last byte of the right border is absent, so every earlier field could
    // be read.
    ASSERT_TRUE(shortFile.open(block.data(), 32));
    BinaryStream shortStream(shortFile);
    PictureInfo read;
    EXPECT_FALSE(read.read(shortStream));
    // Fields read before the failure must not reach the object, which still equals a default one.
    expectSame(read, PictureInfo{});
}

} // namespace
