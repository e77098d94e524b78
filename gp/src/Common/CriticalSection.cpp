#include "gp/src/Common/CriticalSection.h"

#include "gp/src/Common/LockedBlockPool.h"

#include <atomic>
#include <mutex>
#include <new>

namespace {

constexpr size_t firstChunkRecords = 40;
constexpr int64_t chunkByteLimit = 20480;

// Never deleted: a record destroyed by a static object's destructor at exit still finds its pool.
LockedBlockPool& recordPool() {
    static LockedBlockPool* pool = new LockedBlockPool;
    return *pool;
}

std::mutex setupMutex;
std::atomic<bool> poolReady{false};
// Records handed out and not yet given back; under the pool's lock.
size_t recordsInUse = 0;

bool ensurePool() {
    if (poolReady.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> hold(setupMutex);
    if (!poolReady.load(std::memory_order_relaxed))
        poolReady.store(recordPool().create(sizeof(OsCriticalSection), firstChunkRecords, chunkByteLimit),
                        std::memory_order_release);
    return poolReady.load(std::memory_order_relaxed);
}

class PoolLock {
public:
    PoolLock() { recordPool().enter(); }
    ~PoolLock() { recordPool().leave(); }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;
};

void giveBackRecord(OsCriticalSection* record) {
    record->~OsCriticalSection();
    PoolLock hold;
    recordPool().free(record);
    --recordsInUse;
}

} // namespace

bool CriticalSection::create(LockProtocol protocol) {
    if (record_) return true;
    if (!ensurePool()) return false;
    void* block;
    {
        PoolLock hold;
        block = recordPool().allocate();
        ++recordsInUse;
    }
    auto* record = new (block) OsCriticalSection;
    if (!record->mutex.init(protocol)) {
        giveBackRecord(record);
        return false;
    }
    record->initialised = true;
    record_ = record;
    return true;
}

void CriticalSection::destroy() {
    if (!record_) return;
    if (record_->initialised) record_->mutex.destroy();
    giveBackRecord(record_);
    record_ = nullptr;
}

bool initCriticalSectionPool() {
    return ensurePool();
}

// A lock still alive (a static object, a deck on the heap) keeps every chunk: it will be entered, left and
// destroyed after this, and its record must still be there. The chunks then last until the process ends.
void exitCriticalSectionPool() {
    std::lock_guard<std::mutex> hold(setupMutex);
    if (!poolReady.load(std::memory_order_relaxed)) return;
    {
        PoolLock pool;
        if (recordsInUse > 0) return;
    }
    recordPool().destroy();
    poolReady.store(false, std::memory_order_release);
}
