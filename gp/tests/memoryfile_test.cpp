/*
 * Checks a byte stream laid over a block of memory that the caller owns. The fixture opens the
 * first four of eight bytes for update, and the tests follow three things through reads, writes
 * and seeks: the bytes moved, the position and the state. Table tests reopen the same stream for
 * each case, which resets position and state, so no case depends on the one before.
 */
#include "gp/src/Common/MemoryFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

class MemoryFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(file.open(FileMode::Update, block.data(), 4)); }

    // Four bytes of data followed by guard bytes the stream must never touch.
    std::array<unsigned char, 8> block{1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE};
    // Declared after block, so it is destroyed first and never outlives the memory it points into.
    MemoryFile file;
};

struct ReadCase {
    size_t count;
    size_t delivered;
    // Asking for exactly what is left gives AtEnd; asking for more gives Failed, even though the
    // remaining bytes are delivered.
    ByteStreamState state;
    int64_t position;
};

TEST_F(MemoryFileTest, ReadDeliversWhatIsLeftAndSetsState) {
    const ReadCase cases[] = {
        {2, 2, ByteStreamState::Ok, 2},
        {4, 4, ByteStreamState::AtEnd, 4},
        {10, 4, ByteStreamState::Failed, 4},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.count);
        ASSERT_TRUE(file.open(FileMode::Read, block.data(), 4));
        unsigned char out[10] = {};
        EXPECT_EQ(file.read(out, c.count), c.delivered);
        EXPECT_EQ(file.state(), c.state);
        EXPECT_EQ(file.tell(), c.position);
        // Compares only the delivered bytes; the rest of out was never filled by the stream.
        EXPECT_EQ(std::memcmp(out, block.data(), c.delivered), 0);
    }
}

TEST_F(MemoryFileTest, FailedIsStickyUntilASuccessfulSeek) {
    unsigned char out[10];
    // Ten bytes wanted and four there: the short read is what sets Failed.
    file.read(out, 10);
    ASSERT_EQ(file.state(), ByteStreamState::Failed);
    EXPECT_EQ(file.read(out, 1), 0u);
    EXPECT_EQ(file.write(out, 1), 0u);
    EXPECT_FALSE(file.seek(0, SeekFromCurrent)); // origin current needs a good stream
    EXPECT_EQ(file.state(), ByteStreamState::Failed);
    // One past the last allowed target, 4. A refused seek does not clear the state, whatever its
    // origin.
    EXPECT_FALSE(file.seek(5, SeekFromBegin));
    EXPECT_EQ(file.state(), ByteStreamState::Failed);

    EXPECT_TRUE(file.seek(0, SeekFromBegin));
    EXPECT_EQ(file.state(), ByteStreamState::Ok);
    EXPECT_EQ(file.read(out, 1), 1u);
    EXPECT_EQ(out[0], 1);
}

TEST_F(MemoryFileTest, SeekFromAtEndKeepsAtEnd) {
    unsigned char out[4];
    file.read(out, 4);
    ASSERT_EQ(file.state(), ByteStreamState::AtEnd);
    EXPECT_TRUE(file.seek(0, SeekFromBegin));
    // A seek clears Failed but not AtEnd, so AtEnd alone does not say that the position is at the
    // end.
    EXPECT_EQ(file.state(), ByteStreamState::AtEnd);
    EXPECT_EQ(file.read(out, 2), 2u); // AtEnd still lets bytes through
    EXPECT_EQ(out[1], 2);
}

struct SeekCase {
    int64_t offset;
    int32_t origin;
    bool succeeds;
    // Every case starts at position 1, so a refused seek is expected to leave 1 here.
    int64_t position;
};

TEST_F(MemoryFileTest, SeekTargetsStayInsideTheBlock) {
    // Position 4, just behind the last byte, is still a valid target, while 5 and -1 are not.
    // INT64_MAX from position 1 would overflow if simply added, so it must be refused rather than
    // wrap round.
    const SeekCase cases[] = {
        {4, SeekFromBegin, true, 4},        {5, SeekFromBegin, false, 1},
        {-1, SeekFromBegin, false, 1},      {2, SeekFromCurrent, true, 3},
        {-2, SeekFromCurrent, false, 1},    {-1, SeekFromEnd, true, 3},
        {1, SeekFromEnd, false, 1},         {INT64_MAX, SeekFromCurrent, false, 1},
        {INT64_MIN, SeekFromEnd, false, 1}, {3, 7, true, 1}, // unknown origin: the current position
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        ASSERT_TRUE(file.open(FileMode::Read, block.data(), 4));
        ASSERT_TRUE(file.seek(1, SeekFromBegin));
        EXPECT_EQ(file.seek(c.offset, c.origin), c.succeeds);
        EXPECT_EQ(file.tell(), c.position);
        // A refused seek turns even a good stream into Failed. Reaching position 4 by seeking
        // leaves it Ok; AtEnd comes from reading or writing up to the end.
        EXPECT_EQ(file.state(), c.succeeds ? ByteStreamState::Ok : ByteStreamState::Failed);
    }
}

TEST_F(MemoryFileTest, WriteNeverGrowsTheBlock) {
    const unsigned char data[6] = {9, 8, 7, 6, 5, 4};
    ASSERT_TRUE(file.seek(1, SeekFromBegin));
    // From position 1 there is room for three of the six bytes: 9, 8 and 7 go in, the position
    // ends at 4 and the guard bytes keep their value.
    EXPECT_EQ(file.write(data, 6), 3u);
    EXPECT_EQ(file.state(), ByteStreamState::Failed);
    EXPECT_EQ(file.tell(), 4);
    const std::array<unsigned char, 8> expected{1, 9, 8, 7, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(block, expected);
}

TEST_F(MemoryFileTest, WriteUpToTheEndIsAtEnd) {
    const unsigned char data[4] = {9, 8, 7, 6};
    EXPECT_EQ(file.write(data, 4), 4u);
    // Filling the block exactly follows the same rule as reading it exactly: AtEnd, not Failed.
    EXPECT_EQ(file.state(), ByteStreamState::AtEnd);
    EXPECT_EQ(block[3], 6);
}

TEST_F(MemoryFileTest, ReadOnlyBlockRefusesWrites) {
    static const unsigned char constant[4] = {1, 2, 3, 4};
    MemoryFile readOnly;
    // Opening constant memory takes no mode; the stream is in Read mode by itself.
    ASSERT_TRUE(readOnly.open(constant, 4));
    EXPECT_EQ(readOnly.mode(), FileMode::Read);
    const unsigned char data[1] = {9};
    EXPECT_EQ(readOnly.write(data, 1), 0u);
    EXPECT_EQ(readOnly.state(), ByteStreamState::Failed);

    // Here the memory is writable and the mode alone has to stop the write.
    ASSERT_TRUE(file.open(FileMode::Read, block.data(), 4));
    EXPECT_EQ(file.write(data, 1), 0u);
    EXPECT_EQ(block[0], 1);
}

TEST_F(MemoryFileTest, ClosedStreamDoesNothing) {
    file.close();
    unsigned char out[1];
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.tell(), -1);
    EXPECT_EQ(file.read(out, 1), 0u);
    EXPECT_FALSE(file.seek(0, SeekFromBegin));
    // fail() must not turn Closed into Failed, or a closed stream would look like an open one in
    // trouble.
    file.fail();
    EXPECT_EQ(file.state(), ByteStreamState::Closed);
    EXPECT_EQ(file.mode(), FileMode::None);
}

TEST_F(MemoryFileTest, OpenRejectsUnusableBlocks) {
    MemoryFile other;
    EXPECT_FALSE(other.open(FileMode::Read, block.data(), -1));
    EXPECT_FALSE(other.open(FileMode::Read, nullptr, 4));
    EXPECT_FALSE(other.open(FileMode::None, block.data(), 4));
    EXPECT_FALSE(other.open(static_cast<FileMode>(9), block.data(), 4));
    // A refused open leaves the stream closed, with nothing half set.
    EXPECT_EQ(other.state(), ByteStreamState::Closed);
    // A null block is refused only when its size is not zero; an empty stream needs no memory.
    EXPECT_TRUE(other.open(FileMode::Write, nullptr, 0));
}

} // namespace
