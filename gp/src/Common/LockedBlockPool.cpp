/*
 * Ties the life of a lock to that of a named heap pool: create makes the lock first and undoes it
 * if the pool fails, and destroy takes them down in reverse.
 */
#include "gp/src/Common/LockedBlockPool.h"

LockedBlockPool::~LockedBlockPool() {
    destroy();
}

bool LockedBlockPool::create(size_t blockSize, size_t firstChunkBlocks, int64_t chunkByteLimit) {
    if (isCreated()) return true;
    if (!lock_.initialised) {
        if (!lock_.mutex.init(platform::LockProtocol::Normal)) return false;
        lock_.initialised = true;
    }
    if (NamedBlockPool::create(blockSize, firstChunkBlocks, chunkByteLimit)) return true;
    lock_.mutex.destroy();
    lock_.initialised = false;
    return false;
}

void LockedBlockPool::destroy() {
    BlockPool::destroy();
    // The flag lets destroy run again, or without a create, without destroying the mutex twice.
    if (lock_.initialised) {
        lock_.mutex.destroy();
        lock_.initialised = false;
    }
}
