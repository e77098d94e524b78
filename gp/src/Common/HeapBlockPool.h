#pragma once
// Block pools whose chunks come from the heap (through operator new, so the memory reserve and its
// out-of-memory handling apply). NamedBlockPool carries the label "memory" once created. Same threading
// as BlockPool; the destructor gives every chunk back.

#include "gp/src/Common/BlockPool.h"

#include <string>

class HeapBlockPool : public BlockPool {
public:
    ~HeapBlockPool() override;

protected:
    void* allocateChunk(size_t bytes) override;
    void freeChunk(void* memory) override;
};

class NamedBlockPool : public HeapBlockPool {
public:
    bool create(size_t blockSize, size_t firstChunkBlocks, int64_t chunkByteLimit);
    const std::string& label() const { return label_; }

private:
    std::string label_;
};
