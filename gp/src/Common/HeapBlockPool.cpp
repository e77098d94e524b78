/*
 * Supplies block pools with chunks from global operator new and delete, and adds a variant that
 * carries a label.
 */
#include "gp/src/Common/HeapBlockPool.h"

HeapBlockPool::~HeapBlockPool() {
    // Has to happen here: once the BlockPool destructor runs, virtual calls no longer reach this
    // class's freeChunk.
    destroy();
}

void* HeapBlockPool::allocateChunk(size_t bytes) {
    return ::operator new(bytes);
}

void HeapBlockPool::freeChunk(void* memory) {
    ::operator delete(memory);
}

bool NamedBlockPool::create(size_t blockSize, size_t firstChunkBlocks, int64_t chunkByteLimit) {
    label_ = "memory";
    return BlockPool::create(blockSize, firstChunkBlocks, chunkByteLimit);
}
