#pragma once
// Fixed-size blocks for small objects made and freed often (critical-section records, region nodes), handed
// out in constant time from chunks that double in size up to a limit; a chunk that empties is given back,
// except the first. Subclasses say where chunks come from. Not thread-safe: LockedBlockPool's users hold
// its lock around allocate and free. Blocks are aligned for any type.

#include <cstddef>
#include <cstdint>
#include <new>

// The exception a pool throws when it can add no chunk.
class BlockPoolExhausted : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

class BlockPool {
public:
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    // Subclasses give their chunks back in their own destructors (freeChunk is theirs).
    virtual ~BlockPool() = default;

    // Sets the pool up and makes its first chunk; a byte limit of 0 or less means 256 MB. True, also when
    // the pool exists already or its first chunk could not be had (allocate tries again).
    bool create(size_t blockSize, size_t firstChunkBlocks, int64_t chunkByteLimit);
    // Throws BlockPoolExhausted (a std::bad_alloc) when no block is free and no chunk can be added.
    void* allocate();
    // Null is ignored. Debug builds end the program on a block of another pool or one freed twice.
    void free(void* block);
    // Gives every chunk back; blocks still in use become invalid.
    void destroy();

    bool isCreated() const { return created_; }
    size_t blockSize() const { return blockSize_; }
    size_t stride() const { return stride_; }
    size_t nextChunkBlocks() const { return nextChunkBlocks_; }
    size_t largestChunkBlocks() const { return largestChunkBlocks_; }
    size_t chunkBlockLimit() const { return chunkBlockLimit_; }
    size_t bytesHeld() const { return bytesHeld_; }
    size_t chunkCount() const;

protected:
    // Raw memory aligned like operator new's, or std::bad_alloc / null when there is none.
    virtual void* allocateChunk(size_t bytes) = 0;
    virtual void freeChunk(void* memory) = 0;

private:
    struct Chunk;

    static size_t blockOffset();
    Chunk* addChunk();
    void giveBack(Chunk* chunk);
    void pushFreeChunk(Chunk* chunk);
    void unlinkFreeChunk(Chunk* chunk);
    char* firstBlock(Chunk* chunk) const;
    Chunk* chunkHolding(void* block) const;
    void checkFree(void* block) const;

    size_t blockSize_ = 0;
    size_t stride_ = 0;
    size_t nextChunkBlocks_ = 0;
    size_t largestChunkBlocks_ = 0;
    size_t chunkBlockLimit_ = 0;
    size_t bytesHeld_ = 0;
    Chunk* firstChunk_ = nullptr;
    Chunk* lastChunk_ = nullptr;
    Chunk* newestFree_ = nullptr;
    Chunk* oldestFree_ = nullptr;
    bool created_ = false;
};
