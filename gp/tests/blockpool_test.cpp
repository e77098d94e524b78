/*
 * Exercises the block pools: how chunks grow, which block is handed out next, when a chunk is
 * given back and what a refused chunk leaves behind. RecordingPool supplies chunks from the heap
 * and logs them, so that the pool's own figures can be compared with what it really asked for. The
 * fixture's pool starts with a chunk of 40 blocks, and new chunks double up to 640. Later tests
 * make their own pools for settings, restarts, NamedBlockPool and LockedBlockPool, and builds
 * without NDEBUG also check that wrong frees stop the program.
 */
#include "gp/src/Common/BlockPool.h"
#include "gp/src/Common/HeapBlockPool.h"
#include "gp/src/Common/LockedBlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Chunks from the heap, recorded, and refused on request (by throwing or by returning null).
class RecordingPool : public BlockPool {
public:
    enum class Refusal { None, Throw, Null };

    // destroy() has to run here, while virtual calls still reach this class's freeChunk and its
    // vectors still exist. Both are gone by the time the base destructor runs.
    ~RecordingPool() override { destroy(); }

    Refusal refusal = Refusal::None;
    // Chunks leave this list when they are freed, while madeBytes keeps every size. The two share
    // indexes only until the first chunk goes back.
    std::vector<void*> live;
    std::vector<size_t> madeBytes;
    std::vector<void*> givenBack;

protected:
    void* allocateChunk(size_t bytes) override {
        // Both refusals come before any logging, so the lists hold only chunks that were really
        // handed over.
        if (refusal == Refusal::Throw) throw std::bad_alloc();
        if (refusal == Refusal::Null) return nullptr;
        void* memory = ::operator new(bytes);
        live.push_back(memory);
        madeBytes.push_back(bytes);
        return memory;
    }
    void freeChunk(void* memory) override {
        // The chunk must be one that allocateChunk logged: for an unknown pointer find would
        // return end(), which erase must not be given.
        live.erase(std::find(live.begin(), live.end(), memory));
        givenBack.push_back(memory);
        ::operator delete(memory);
    }
};

constexpr size_t blockSize = 24;     // 32 bytes with its pointer
constexpr int64_t byteLimit = 20480; // 640 blocks of 32
constexpr size_t limitBlocks = 640;

class BlockPoolTest : public ::testing::Test {
protected:
    // The arguments are the block size, the number of blocks in the first chunk and the byte limit
    // of a single chunk.
    void SetUp() override { pool.create(blockSize, 40, byteLimit); }

    // Allocates until the pool makes a new chunk or `count` blocks are out; returns the blocks.
    std::vector<void*> allocate(size_t count) {
        std::vector<void*> blocks;
        for (size_t i = 0; i < count; ++i)
            blocks.push_back(pool.allocate());
        return blocks;
    }

    void freeAll(const std::vector<void*>& blocks) {
        for (void* block : blocks)
            pool.free(block);
    }

    RecordingPool pool;
};

TEST_F(BlockPoolTest, ChunksDoubleUpToTheByteLimit) {
    EXPECT_EQ(pool.chunkBlockLimit(), limitBlocks);
    std::vector<size_t> blocksPerChunk;
    size_t chunks = pool.chunkCount();
    size_t sinceLast = 0;
    // The six chunks hold 1880 blocks together. The one allocation more forces a seventh chunk,
    // and only that makes the loop record the size of the sixth. Two chunks of 640 show that the
    // limit bounds one chunk and not the pool as a whole.
    for (int i = 0; i < 40 + 80 + 160 + 320 + 640 + 640 + 1; ++i) {
        pool.allocate();
        if (pool.chunkCount() != chunks) {
            blocksPerChunk.push_back(sinceLast);
            chunks = pool.chunkCount();
            sinceLast = 0;
        }
        // The new chunk is noticed after the allocation that caused it, so that block is counted
        // towards the new chunk.
        ++sinceLast;
    }
    EXPECT_EQ(blocksPerChunk, (std::vector<size_t>{40, 80, 160, 320, 640, 640}));
    // Nothing has been freed yet, so the sum of all sizes ever requested is also what the pool
    // holds.
    size_t held = 0;
    for (size_t bytes : pool.madeBytes)
        held += bytes;
    EXPECT_EQ(pool.bytesHeld(), held);
}

TEST_F(BlockPoolTest, EmptiedChunkIsGivenBackExceptTheFirst) {
    auto first = allocate(40);
    auto second = allocate(80);
    ASSERT_EQ(pool.chunkCount(), 2u);
    // Taken before the frees, because giving the chunk back removes it from live.
    void* secondChunk = pool.live[1];
    const size_t heldWithBoth = pool.bytesHeld();

    freeAll(second);
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(pool.givenBack, std::vector<void*>{secondChunk});
    EXPECT_EQ(pool.bytesHeld(), heldWithBoth - pool.madeBytes[1]);

    // The first chunk stays even with no block in use, so bringing an idle pool back into use
    // needs no new chunk.
    freeAll(first);
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(pool.givenBack.size(), 1u);
}

TEST_F(BlockPoolTest, ChunkAfterGivingBackTheLargestHasTheLargestSize) {
    allocate(40);
    allocate(80);
    auto third = allocate(160);
    ASSERT_EQ(pool.nextChunkBlocks(), 320u);
    freeAll(third);
    // With the 160-block chunk gone, the next one repeats its size. Without this step back,
    // freeing and refilling the same chunk would double the size each time.
    EXPECT_EQ(pool.nextChunkBlocks(), 160u);
    const size_t chunks = pool.chunkCount();
    // The chunks of 40 and 80 are full, so the first of these calls makes the new chunk and the
    // other 159 must fit into it. The single allocation after them then needs yet another chunk.
    allocate(160);
    EXPECT_EQ(pool.chunkCount(), chunks + 1);
    pool.allocate();
    EXPECT_EQ(pool.chunkCount(), chunks + 2) << "the remade chunk holds exactly 160 blocks";
}

TEST_F(BlockPoolTest, BlocksComeHighestAddressFirstAlignedAndDisjoint) {
    auto blocks = allocate(40);
    // Neighbours in allocation order must fall in address, which also rules out handing out the
    // same block twice.
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_LT(reinterpret_cast<uintptr_t>(blocks[i]), reinterpret_cast<uintptr_t>(blocks[i - 1]));
    for (void* block : blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
        // Fills the whole usable size of every block; the allocation below must still work after
        // that.
        std::memset(block, 0xA5, blockSize);
    }
    auto next = allocate(1);
    const uintptr_t newChunk = reinterpret_cast<uintptr_t>(pool.live[1]);
    // The block starts at most one stride below the end of the chunk, where only the last slot can
    // lie.
    EXPECT_GT(reinterpret_cast<uintptr_t>(next[0]), newChunk + pool.madeBytes[1] - pool.stride() - 1)
        << "the first block of a new chunk is its last slot";
}

TEST_F(BlockPoolTest, TakesFromTheChunkLongestOnTheFreeList) {
    auto first = allocate(40);
    void* fromSecond = pool.allocate();
    // The first chunk was full and so had left the free list. This free puts it back, behind the
    // second chunk.
    pool.free(first[7]);
    // The first chunk is now the newest on the free list; the second has been there longer.
    void* next = pool.allocate();
    EXPECT_NE(next, first[7]);
    // The second chunk goes on downwards from its highest slot, so its next block lies exactly one
    // stride lower.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(next) + pool.stride(), reinterpret_cast<uintptr_t>(fromSecond));
}

TEST_F(BlockPoolTest, FreedBlockIsHandedOutAgain) {
    auto blocks = allocate(3);
    pool.free(blocks[1]);
    // Freeing null is ignored and must not disturb the order: the block freed just before is still
    // the next one out, ahead of the 37 that were never used.
    pool.free(nullptr);
    EXPECT_EQ(pool.allocate(), blocks[1]);
}

TEST(BlockPool, RefusedChunkThrowsAndLeavesThePoolAsItWas) {
    for (auto refusal : {RecordingPool::Refusal::Throw, RecordingPool::Refusal::Null}) {
        RecordingPool pool;
        pool.create(blockSize, 4, byteLimit);
        // Uses up the first chunk of four blocks, so that the next allocation has to ask for a new
        // one.
        for (int i = 0; i < 4; ++i)
            pool.allocate();
        const size_t held = pool.bytesHeld(), next = pool.nextChunkBlocks(), chunks = pool.chunkCount();
        pool.refusal = refusal;
        try {
            pool.allocate();
            ADD_FAILURE() << "no exception";
        } catch (const std::bad_alloc& error) {
            // The text must be the same whether the chunk source threw or returned null.
            EXPECT_STREQ(error.what(), "bad allocation");
        }
        EXPECT_EQ(pool.bytesHeld(), held);
        EXPECT_EQ(pool.nextChunkBlocks(), next);
        EXPECT_EQ(pool.chunkCount(), chunks);
        // The same pool must recover once chunks are available again, with exactly one chunk more
        // than before.
        pool.refusal = RecordingPool::Refusal::None;
        EXPECT_NE(pool.allocate(), nullptr);
        EXPECT_EQ(pool.chunkCount(), chunks + 1);
    }
}

TEST(BlockPool, FirstChunkRefusedAtCreateIsMadeByTheFirstAllocation) {
    RecordingPool pool;
    pool.refusal = RecordingPool::Refusal::Throw;
    // create() succeeds although no chunk could be had. The settings are kept, and the first
    // allocate() asks again.
    EXPECT_TRUE(pool.create(blockSize, 8, byteLimit));
    EXPECT_TRUE(pool.isCreated());
    EXPECT_EQ(pool.chunkCount(), 0u);
    pool.refusal = RecordingPool::Refusal::None;
    EXPECT_NE(pool.allocate(), nullptr);
    EXPECT_EQ(pool.chunkCount(), 1u);
}

TEST(BlockPool, CreateSettings) {
    struct Case {
        size_t blockSize;
        size_t first;
        int64_t limit;
        size_t stride;
        size_t limitBlocks;
        size_t firstBlocks;
    };
    // A slot is the block plus an 8-byte pointer, and the stride is that size rounded up to 16: 24
    // gives 32, 41 gives 49 and then 64, 4000 gives 4008 and then 4016. The block limit divides by
    // the size before rounding: 20480 / 49 is 417, and 20480 / 9 is 2275. A limit of zero or less
    // falls back to 0x10000000 bytes.
    const Case cases[] = {
        {24, 40, 20480, 32, 640, 40},
        {1, 40, 20480, 16, 2275, 40},         // 9 bytes a slot rounded to the alignment
        {41, 40, 20480, 64, 417, 40},         // a critical-section record's shape
        {24, 40, 0, 32, 0x10000000 / 32, 40}, // no limit
        {24, 40, -5, 32, 0x10000000 / 32, 40},
        {24, 8192, 0, 32, 0x10000000 / 32, 8192}, // the region pool's shape
        {4000, 4, 100, 4016, 1, 4},               // a limit below one block still allows one
        {24, 0, 20480, 32, 640, 1},               // a chunk holds at least one block
    };
    for (const Case& c : cases) {
        RecordingPool pool;
        pool.create(c.blockSize, c.first, c.limit);
        EXPECT_EQ(pool.stride(), c.stride) << c.blockSize;
        EXPECT_EQ(pool.chunkBlockLimit(), c.limitBlocks) << c.blockSize << " " << c.limit;
        // Only the first chunk exists here. It keeps the requested count even above the limit: the
        // 4000-byte case gets 4 blocks though its limit is 1.
        EXPECT_EQ(pool.largestChunkBlocks(), c.firstBlocks);
        EXPECT_NE(pool.allocate(), nullptr);
    }
}

TEST(BlockPool, SecondCreateKeepsTheFirstAndDestroyGivesEverythingBack) {
    RecordingPool pool;
    pool.create(24, 4, 0);
    for (int i = 0; i < 20; ++i)
        pool.allocate();
    // A second create() reports success but ignores its arguments, so the block size stays 24.
    EXPECT_TRUE(pool.create(100, 1, 0));
    EXPECT_EQ(pool.blockSize(), 24u);
    pool.destroy();
    EXPECT_TRUE(pool.live.empty());
    EXPECT_FALSE(pool.isCreated());
    EXPECT_EQ(pool.bytesHeld(), 0u);
    // A destroyed pool does not set itself up again; allocating needs a new create(). Destroying
    // it once more is allowed.
    EXPECT_THROW(pool.allocate(), std::bad_alloc);
    pool.destroy();
}

TEST(BlockPool, HugeBlockSizeFailsCleanly) {
    RecordingPool pool;
    // Adding 8 bytes for the pointer would wrap round to 4. The allocation must throw and not hand
    // out tiny blocks for a huge size.
    pool.create(SIZE_MAX - 3, 4, 0);
    EXPECT_THROW(pool.allocate(), std::bad_alloc);
}

TEST(BlockPool, HeapPoolsWork) {
    NamedBlockPool named;
    EXPECT_EQ(named.label(), "");
    named.create(48, 2, 0);
    EXPECT_EQ(named.label(), "memory");
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(named.allocate());
    for (void* block : blocks)
        named.free(block);
    // Starting from two blocks, a hundred allocations need several chunks. Freeing everything
    // leaves just the first.
    EXPECT_EQ(named.chunkCount(), 1u);

    LockedBlockPool locked;
    EXPECT_TRUE(locked.create(16, 40, 20480));
    locked.enter();
    void* block = locked.allocate();
    locked.free(block);
    locked.leave();
    locked.destroy();
    EXPECT_FALSE(locked.isCreated());
    // A destroyed locked pool can be set up again, with its lock.
    EXPECT_TRUE(locked.create(16, 40, 20480));
}

#ifndef NDEBUG
TEST(BlockPoolDeathTest, DebugBuildsCatchForeignAndDoubleFrees) {
    // In this style the death test runs the test program anew for each statement, which does not
    // depend on the state of other threads at a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            HeapBlockPool pool;
            pool.create(24, 4, 0);
            void* block = pool.allocate();
            pool.free(block);
            pool.free(block);
        },
        "twice");
    // Both pools have the same shape, so the foreign block can only be recognised by where it
    // lies.
    EXPECT_DEATH(
        {
            HeapBlockPool pool;
            HeapBlockPool other;
            pool.create(24, 4, 0);
            other.create(24, 4, 0);
            pool.free(other.allocate());
        },
        "not one of this pool");
    // The address lies inside one of the pool's own chunks but not at the start of a block, so a
    // check of the chunk's bounds alone would let it through.
    EXPECT_DEATH(
        {
            HeapBlockPool pool;
            pool.create(24, 4, 0);
            char* block = static_cast<char*>(pool.allocate());
            pool.free(block + 8);
        },
        "not one of this pool");
}
#endif

} // namespace
