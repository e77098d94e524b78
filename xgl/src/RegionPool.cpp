/*
 * Hands out region nodes from one shared block pool, which lives while it has users or nodes still
 * out. The first acquireRegionPool creates it; the last releaseRegionPool destroys it, or leaves
 * that to the freeRegionNode call that brings back the last node. The node count changes only
 * under the pool's lock.
 */
#include "xgl/src/RegionPool.h"

#include "xgl/src/Region.h"

#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/LockedBlockPool.h"

#include <cstddef>
#include <new>

namespace {

constexpr size_t firstChunkNodes = 8192;

struct PoolState {
    LockedBlockPool* pool = nullptr;
    int users = 0;
    size_t liveNodes = 0; // guarded by the pool's lock
};

PoolState state;

// Holds the pool's lock for a scope, so a throwing allocate still leaves it.
class PoolLock {
public:
    explicit PoolLock(LockedBlockPool& pool) : pool_(pool) { pool_.enter(); }
    ~PoolLock() { pool_.leave(); }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;

private:
    LockedBlockPool& pool_;
};

void destroyPool() {
    delete state.pool;
    state.pool = nullptr;
}

} // namespace

bool acquireRegionPool() {
    // A pool kept alive by leftover nodes has no users but still exists; a new user takes it over
    // instead of creating a second one.
    if (state.users == 0 && !state.pool) {
        auto* pool = new LockedBlockPool;
        if (!pool->create(sizeof(RegionNode), firstChunkNodes, 0)) {
            delete pool;
            return false;
        }
        state.pool = pool;
    }
    ++state.users;
    return true;
}

void releaseRegionPool() {
    if (state.users <= 0) return;
    if (--state.users > 0 || !state.pool) return;
    size_t nodesOut = 0;
    {
        PoolLock lock(*state.pool);
        nodesOut = state.liveNodes;
    }
    // Destroying the pool under a region that still exists would leave it pointing at freed memory.
    if (nodesOut > 0) {
        debugPrint("xgl: region pool released with %zu nodes in use\n", nodesOut);
        return;
    }
    destroyPool();
}

RegionNode* allocateRegionNode() {
    // Without users even a surviving pool gives out nothing, so its node count can only fall.
    if (!state.pool || state.users == 0) throw std::bad_alloc();
    void* block = nullptr;
    {
        PoolLock lock(*state.pool);
        block = state.pool->allocate();
        // Counted after allocate has returned, so an exception leaves the count as it was.
        ++state.liveNodes;
    }
    return new (block) RegionNode;
}

void freeRegionNode(RegionNode* node) {
    if (!node || !state.pool) return;
    bool lastOfOrphanedPool = false;
    {
        PoolLock lock(*state.pool);
        state.pool->free(node);
        --state.liveNodes;
        lastOfOrphanedPool = state.users == 0 && state.liveNodes == 0;
    }
    // Done after the scope above has closed, because PoolLock's destructor still calls the pool.
    if (lastOfOrphanedPool) destroyPool();
}

size_t regionNodesInUse() {
    if (!state.pool) return 0;
    PoolLock lock(*state.pool);
    return state.liveNodes;
}
