/*
 * Checks BinaryStream's encoding and its failure behaviour over a MemoryFile that works directly
 * on the fixture's buffer. One stream stays bound to one memory file, which is reopened over new
 * contents: position and state start afresh, but the stream keeps its byte order. Write tests
 * compare the raw bytes and then rewind and read back, while read tests feed hand-made bytes and
 * check both the value and the ByteStreamState. The buffer must not be resized while the file is
 * still in use, since the file holds a pointer into it.
 */
#include "gp/src/Common/BinaryStream.h"
#include "gp/src/Common/MemoryFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A binary stream over a memory block of fixed capacity; bytes() gives what has been written so far.
class BinaryStreamTest : public ::testing::Test {
protected:
    void SetUp() override { openForWrite(); }

    void openForWrite() {
        // The non-zero filler makes a byte that was never written differ from a written zero.
        buffer.assign(1024, 0xEE);
        ASSERT_TRUE(memory.open(FileMode::Update, buffer.data(), static_cast<int32_t>(buffer.size())));
    }
    void openForRead(const Bytes& data) {
        buffer = data;
        ASSERT_TRUE(memory.open(FileMode::Read, buffer.data(), static_cast<int32_t>(buffer.size())));
    }
    // tell() serves as the written length, so this has to be called before rewind(); afterwards it
    // would give nothing.
    Bytes bytes() { return Bytes(buffer.begin(), buffer.begin() + memory.tell()); }
    void rewind() { ASSERT_TRUE(memory.seek(0, SeekFromBegin)); }

    Bytes buffer;
    MemoryFile memory;
    BinaryStream stream{memory};
};

struct OrderCase {
    int32_t order;
    Bytes expected;
};

TEST_F(BinaryStreamTest, ByteOrderOf32BitValues) {
    // Of the values tried, only 1 puts the low byte first, so 0x01020304 becomes 04 03 02 01. 0, 2
    // and -1 all put the high byte first.
    const OrderCase cases[] = {
        {1, {0x04, 0x03, 0x02, 0x01}},
        {0, {0x01, 0x02, 0x03, 0x04}},
        {2, {0x01, 0x02, 0x03, 0x04}},
        {-1, {0x01, 0x02, 0x03, 0x04}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.order);
        openForWrite();
        stream.setByteOrder(c.order);
        stream.writeInt32(0x01020304);
        // The top bit is set, so a mix-up of signed and unsigned handling has a chance to show.
        stream.writeUInt32(0xF1020304u);
        Bytes written = bytes();
        ASSERT_EQ(written.size(), 8u);
        EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), c.expected);
        rewind();
        EXPECT_EQ(stream.readInt32(), 0x01020304);
        EXPECT_EQ(stream.readUInt32(), 0xF1020304u);
        EXPECT_TRUE(stream.isGood());
    }
}

TEST_F(BinaryStreamTest, SmallValuesAndFloats) {
    // Consumed in order: four single bytes, 34 12 as 0x1234, 00 00 80 3F as 1.0f with the low byte
    // first, then 3F 80 00 00 as 1.0f with the high byte first. That uses up all 14 bytes, hence
    // AtEnd.
    openForRead({0xFF, 0x80, 0x02, 0x00, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0x3F, 0x80, 0x00, 0x00});
    EXPECT_EQ(stream.readUInt8(), 255);
    EXPECT_EQ(static_cast<int32_t>(stream.readInt8()), -128);
    EXPECT_TRUE(stream.readBool()); // any non-zero byte
    EXPECT_FALSE(stream.readBool());
    EXPECT_EQ(stream.readUInt16(), 0x1234);
    EXPECT_EQ(stream.readFloat(), 1.0f);
    stream.setByteOrder(BinaryStream::bigEndian);
    EXPECT_EQ(stream.readFloat(), 1.0f);
    EXPECT_EQ(memory.state(), ByteStreamState::AtEnd);

    openForRead({0x12, 0x34});
    // The big-endian order set above outlives the reopen; the low byte first would give 0x3412.
    EXPECT_EQ(stream.readUInt16(), 0x1234);
}

TEST_F(BinaryStreamTest, ByteWritersKeepOneByte) {
    // Only the low eight bits are kept: 0x1FF is stored as 0xFF.
    stream.writeUInt8(0x1FF);
    stream.writeBool(true);
    stream.writeBool(false);
    EXPECT_EQ(bytes(), (Bytes{0xFF, 0x01, 0x00}));
}

TEST_F(BinaryStreamTest, ShortTypedReadGivesZeroAndFails) {
    openForRead({0x01, 0x02});
    // Four bytes are needed and two are there. The result is 0, not a value pieced together from
    // the two, and the failed state makes the next read give 0 as well.
    EXPECT_EQ(stream.readInt32(), 0);
    EXPECT_EQ(memory.state(), ByteStreamState::Failed);
    EXPECT_EQ(stream.readUInt8(), 0);
}

TEST_F(BinaryStreamTest, StringsCarryTheirLengthInTheStreamOrder) {
    stream.writeString("");
    EXPECT_EQ(bytes(), (Bytes{0, 0, 0, 0}));

    openForWrite();
    stream.setByteOrder(BinaryStream::bigEndian);
    stream.writeString("abc");
    EXPECT_EQ(bytes(), (Bytes{0, 0, 0, 3, 'a', 'b', 'c'}));
    rewind();
    EXPECT_EQ(stream.readString(), "abc");

    openForWrite();
    // The explicit length of 4 keeps the embedded zero byte; built from the literal alone, the
    // string would end after 'a'.
    std::string binary("a\0b\xff", 4);
    stream.writeString(binary);
    rewind();
    EXPECT_EQ(stream.readString(), binary);
}

TEST_F(BinaryStreamTest, ShortStringIsCutTo255Bytes) {
    // 300 characters are cut to the 255 that a one-byte length can express, so 256 bytes are
    // written with the length byte.
    std::string text(300, 'x');
    text[0] = 'a';
    stream.writePascalString(text);
    Bytes written = bytes();
    ASSERT_EQ(written.size(), 256u);
    EXPECT_EQ(written[0], 255);
    rewind();
    EXPECT_EQ(stream.readPascalString(), text.substr(0, 255));

    openForWrite();
    // The cast selects the const char* overload. A null pointer is written as an empty string,
    // which is a single zero byte.
    stream.writePascalString(static_cast<const char*>(nullptr));
    stream.writePascalString("hi");
    EXPECT_EQ(bytes(), (Bytes{0, 2, 'h', 'i'}));
}

TEST_F(BinaryStreamTest, ShortStringCutKeepsUtf8CharactersWhole) {
    // The text has 254 + 2 = 256 bytes. A plain cut at 255 would keep \xC3 without its second
    // byte, so the cut moves back to 254.
    std::string text = std::string(254, 'a') + "\xC3\xA9"; // 'é' would straddle byte 255
    stream.writePascalString(text);
    rewind();
    EXPECT_EQ(stream.readPascalString(), std::string(254, 'a'));

    openForWrite();
    // 253 + 2 = 255 bytes just fit, so here the two-byte character must survive.
    std::string exact = std::string(253, 'a') + "\xC3\xA9";
    stream.writePascalString(exact);
    rewind();
    EXPECT_EQ(stream.readPascalString(), exact);
}

// Builds the length prefix by hand, so that lengths that no real string has can be fed to the
// reader. Shifting the unsigned copy turns -1 into FF FF FF FF.
Bytes littleEndianLength(int32_t length, size_t payload) {
    uint32_t n = static_cast<uint32_t>(length);
    Bytes data{static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
               static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    data.resize(4 + payload, 'z');
    return data;
}

TEST_F(BinaryStreamTest, HostileStringLengthFailsCleanly) {
    // Three payload bytes follow each length. Negative lengths and those above maxStringLength are
    // out of range, while 100 and maxStringLength itself are allowed values that ask for more than
    // is there. All must end the same way.
    const int32_t lengths[] = {-1,        INT32_MIN, BinaryStream::maxStringLength + 1,
                               INT32_MAX, 100,       BinaryStream::maxStringLength};
    for (int32_t length : lengths) {
        SCOPED_TRACE(length);
        openForRead(littleEndianLength(length, 3));
        EXPECT_EQ(stream.readString(), "");
        EXPECT_EQ(memory.state(), ByteStreamState::Failed);
        EXPECT_EQ(stream.readUInt8(), 0); // sticky
    }
    // The counterpart with a true length: the same three bytes are now returned and the stream
    // ends exactly at AtEnd.
    openForRead(littleEndianLength(3, 3));
    EXPECT_EQ(stream.readString(), "zzz");
    EXPECT_EQ(memory.state(), ByteStreamState::AtEnd);
}

TEST_F(BinaryStreamTest, ShortPascalStringFails) {
    openForRead({5, 'a', 'b'});
    EXPECT_EQ(stream.readPascalString(), "");
    EXPECT_EQ(memory.state(), ByteStreamState::Failed);
}

TEST_F(BinaryStreamTest, LongStringCrossesReadSteps) {
    std::string text(200 * 1024, 'q');
    // The single 'r' in the middle would expose a piece that was read twice or put in the wrong
    // place.
    text[100 * 1024] = 'r';
    // The block holds exactly the text and its four length bytes, so the write ends at the
    // capacity and the state becomes AtEnd without a failure.
    buffer.assign(text.size() + 4, 0);
    ASSERT_TRUE(memory.open(FileMode::Update, buffer.data(), static_cast<int32_t>(buffer.size())));
    stream.writeString(text);
    EXPECT_EQ(memory.state(), ByteStreamState::AtEnd);
    rewind();
    EXPECT_EQ(stream.readString(), text);
}

} // namespace
