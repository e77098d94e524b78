#pragma once
// A heap block pool with a lock of its own for pools shared between threads. The pool takes no lock itself:
// callers hold it (enter/leave) around allocate and free and around nothing else. create, destroy and the
// destructor are the owner's, while no other thread uses the pool.

#include "gp/src/Common/HeapBlockPool.h"
#include "gp/src/Common/OsCriticalSection.h"

class LockedBlockPool : public NamedBlockPool {
public:
    ~LockedBlockPool() override;

    // Initialises the lock, then the pool; false, with the lock deleted again, when either fails. True at
    // once when the pool is created already.
    bool create(size_t blockSize, size_t firstChunkBlocks, int64_t chunkByteLimit);
    // Gives every chunk back and deletes the lock.
    void destroy();

    void enter() { lock_.mutex.lock(); }
    void leave() { lock_.mutex.unlock(); }

private:
    OsCriticalSection lock_;
};
