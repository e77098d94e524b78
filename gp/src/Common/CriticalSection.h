#pragma once
// A recursive lock whose system record comes from one shared pool, so that the program's many small locks
// cost no heap allocation each. A thread that holds it may enter again and leaves as often as it entered.
// Locks that real-time threads take are created with priority inheritance. create and destroy are the
// owner's (any thread; the pool has its own lock); enter and leave any thread's, without checks, once
// created. The destructor does not destroy the record: the owner calls destroy.

#include "gp/src/Common/OsCriticalSection.h"

using LockProtocol = platform::LockProtocol;

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // True when a record exists already or one was made; false when the system refused the lock. Throws
    // std::bad_alloc when the pool can add no chunk.
    bool create(LockProtocol protocol = LockProtocol::Normal);
    // Deletes the lock and gives its record back; nothing without a record.
    void destroy();

    void enter() { record_->mutex.lock(); }
    // Enters only when no other thread holds the lock; never waits. True when entered (leave it then).
    bool tryEnter() { return record_->mutex.tryLock(); }
    void leave() { record_->mutex.unlock(); }

    bool isCreated() const { return record_ != nullptr; }

private:
    OsCriticalSection* record_ = nullptr;
};

// Creates the shared pool of records (40 in the first chunk, chunks of at most 20480 bytes). A critical
// section created earlier creates it on demand.
bool initCriticalSectionPool();
// Gives back every chunk of the pool when no critical section holds a record; while one does (a lock
// destroyed later, by a static object or a heap object that outlives the library), the pool stays as it is.
void exitCriticalSectionPool();
