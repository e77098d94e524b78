/*
 * Serves equal-sized blocks from chunks whose header, a Chunk, lies at the start of the chunk's
 * own memory. All chunks form one list in order of creation, and those with a free slot form a
 * second one from which allocate takes the oldest. The pointer in front of a block links to the
 * next free slot while the block is free and names its chunk while it is in use, so free finds the
 * chunk without a search. create comes first, because addChunk relies on the stride and chunk size
 * it sets.
 */
#include "gp/src/Common/BlockPool.h"

#include <cstdio>
#include <cstdlib>

// A chunk is on the free-chunk list exactly while inUse is below blockCount; allocate and free
// keep this true.
struct BlockPool::Chunk {
    Chunk* previous;
    Chunk* next;
    Chunk* newerFree;
    Chunk* olderFree;
    // Points to the link in front of the first free block, not to the block; null when the chunk
    // is full.
    void* freeSlots;
    size_t inUse;
    size_t blockCount;
    size_t bytes;
};

namespace {

constexpr size_t alignment = alignof(std::max_align_t);
constexpr size_t slotHeader = sizeof(void*);
// The default limit of a chunk's bytes.
constexpr size_t defaultChunkByteLimit = 0x10000000;

constexpr size_t roundUp(size_t n) {
    // With an alignment of 16, 17 becomes 32 and 32 stays 32. The sum must not overflow, which
    // create tests beforehand.
    return (n + alignment - 1) / alignment * alignment;
}

void*& slotLink(void* block) {
    return *reinterpret_cast<void**>(static_cast<char*>(block) - slotHeader);
}

[[noreturn]] void poolFault(const char* what) {
    std::fprintf(stderr, "BlockPool: %s\n", what);
    std::abort();
}

} // namespace

bool BlockPool::create(size_t blockSize, size_t firstChunkBlocks, int64_t chunkByteLimit) {
    if (created_) return true;
    // A size too large to represent becomes SIZE_MAX instead of wrapping to a small one; addChunk
    // then finds no room for even one block and refuses.
    const size_t perBlock = blockSize > SIZE_MAX - slotHeader ? SIZE_MAX : blockSize + slotHeader;
    blockSize_ = blockSize;
    stride_ = perBlock > SIZE_MAX - alignment ? SIZE_MAX : roundUp(perBlock);
    const size_t limit = chunkByteLimit <= 0 ? defaultChunkByteLimit : static_cast<size_t>(chunkByteLimit);
    chunkBlockLimit_ = limit / perBlock > 0 ? limit / perBlock : 1;
    bytesHeld_ = 0;
    // A chunk of no blocks would sit on the free-chunk list with nothing to hand out.
    nextChunkBlocks_ = largestChunkBlocks_ = firstChunkBlocks > 0 ? firstChunkBlocks : 1;
    // A failure leaves nextChunkBlocks_ as it was, so allocate can ask for the same chunk later.
    addChunk();
    created_ = true;
    return true;
}

// Blocks start aligned, with each slot's pointer just in front of its block.
size_t BlockPool::blockOffset() {
    // With 8-byte pointers and an alignment of 16, the header takes 64 bytes and the link 8; 72
    // rounds up to 80, so the first link lies at 72.
    return roundUp(sizeof(Chunk) + slotHeader);
}

char* BlockPool::firstBlock(Chunk* chunk) const {
    return reinterpret_cast<char*>(chunk) + blockOffset();
}

BlockPool::Chunk* BlockPool::addChunk() {
    const size_t n = nextChunkBlocks_;
    // The zero test must come first: before create the stride is 0 too, and the division would
    // fail. The division shows that the size computed next cannot overflow.
    if (n == 0 || n > (SIZE_MAX - blockOffset()) / stride_) return nullptr;
    const size_t bytes = blockOffset() + n * stride_;
    void* memory = nullptr;
    try {
        memory = allocateChunk(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!memory) return nullptr;
    if (reinterpret_cast<uintptr_t>(memory) % alignment != 0) {
        freeChunk(memory);
        return nullptr;
    }
    Chunk* chunk = new (memory) Chunk{lastChunk_, nullptr, nullptr, nullptr, nullptr, 0, n, bytes};
    (lastChunk_ ? lastChunk_->next : firstChunk_) = chunk;
    lastChunk_ = chunk;
    bytesHeld_ += bytes;
    pushFreeChunk(chunk);
    // Threaded from the lowest address up, so the highest is handed out first.
    char* block = firstBlock(chunk);
    // The first block gets a null link, which ends the list. Three blocks A, B, C end up as C to B
    // to A.
    for (size_t i = 0; i < n; ++i, block += stride_) {
        slotLink(block) = chunk->freeSlots;
        chunk->freeSlots = block - slotHeader;
    }
    if (n > largestChunkBlocks_) largestChunkBlocks_ = n;
    // Sizes double until the limit: from 40 with a limit of 100 they go 40, 80, 100, and then stay
    // at 100.
    if (n == largestChunkBlocks_) nextChunkBlocks_ = n > chunkBlockLimit_ / 2 ? chunkBlockLimit_ : 2 * n;
    return chunk;
}

void* BlockPool::allocate() {
    if (!oldestFree_ && !addChunk()) throw BlockPoolExhausted();
    Chunk* chunk = oldestFree_;
    void** slot = static_cast<void**>(chunk->freeSlots);
    chunk->freeSlots = *slot;
    *slot = chunk;
    // A full chunk leaves the list, so whatever oldestFree_ names has a slot to give.
    if (++chunk->inUse == chunk->blockCount) unlinkFreeChunk(chunk);
    return reinterpret_cast<char*>(slot) + slotHeader;
}

void BlockPool::free(void* block) {
    if (!block) return;
#ifndef NDEBUG
    checkFree(block);
#endif
    void*& link = slotLink(block);
    Chunk* chunk = static_cast<Chunk*>(link);
    // Tested before inUse falls: a full chunk is off the list and must return to it now that it
    // gains a slot.
    if (chunk->inUse == chunk->blockCount) pushFreeChunk(chunk);
    link = chunk->freeSlots;
    chunk->freeSlots = &link;
    // Keeping the first chunk spares a pool that swings between none and one block in use a new
    // chunk each time.
    if (--chunk->inUse == 0 && chunk != firstChunk_) giveBack(chunk);
}

void BlockPool::giveBack(Chunk* chunk) {
    bytesHeld_ -= chunk->bytes;
    // The next chunk repeats the largest size instead of doubling it: when a chunk of 80 goes
    // back, 160 falls to 80 again.
    if (chunk->blockCount >= largestChunkBlocks_) nextChunkBlocks_ = largestChunkBlocks_;
    unlinkFreeChunk(chunk);
    (chunk->previous ? chunk->previous->next : firstChunk_) = chunk->next;
    (chunk->next ? chunk->next->previous : lastChunk_) = chunk->previous;
    freeChunk(chunk);
}

void BlockPool::destroy() {
    Chunk* chunk = firstChunk_;
    while (chunk) {
        // Read before freeChunk, since the header goes away with the chunk's memory.
        Chunk* next = chunk->next;
        freeChunk(chunk);
        chunk = next;
    }
    firstChunk_ = lastChunk_ = newestFree_ = oldestFree_ = nullptr;
    bytesHeld_ = 0;
    // With a size of 0 addChunk refuses, so allocate throws until create is called again.
    nextChunkBlocks_ = largestChunkBlocks_ = 0;
    created_ = false;
}

size_t BlockPool::chunkCount() const {
    size_t count = 0;
    for (Chunk* chunk = firstChunk_; chunk; chunk = chunk->next)
        ++count;
    return count;
}

void BlockPool::pushFreeChunk(Chunk* chunk) {
    chunk->olderFree = newestFree_;
    chunk->newerFree = nullptr;
    (newestFree_ ? newestFree_->newerFree : oldestFree_) = chunk;
    newestFree_ = chunk;
}

void BlockPool::unlinkFreeChunk(Chunk* chunk) {
    (chunk->newerFree ? chunk->newerFree->olderFree : newestFree_) = chunk->olderFree;
    (chunk->olderFree ? chunk->olderFree->newerFree : oldestFree_) = chunk->newerFree;
    chunk->newerFree = chunk->olderFree = nullptr;
}

BlockPool::Chunk* BlockPool::chunkHolding(void* block) const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    for (Chunk* chunk = firstChunk_; chunk; chunk = chunk->next) {
        const uintptr_t first = reinterpret_cast<uintptr_t>(firstBlock(chunk));
        if (address >= first && address < first + chunk->blockCount * stride_ &&
            (address - first) % stride_ == 0)
            return chunk;
    }
    return nullptr;
}

// Searches the chunks first, because the bytes in front of a foreign block say nothing about its
// owner.
void BlockPool::checkFree(void* block) const {
    Chunk* chunk = chunkHolding(block);
    if (!chunk) poolFault("freed a block that is not one of this pool's");
    // A block in use points to its chunk; a free one links into the chunk's free list.
    if (slotLink(block) != chunk) poolFault("freed a block twice");
}
