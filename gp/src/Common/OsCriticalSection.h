#pragma once
// The system record of one critical section: the lock and whether it has been initialised. Records live in
// blocks of the critical-section pool, or inside a LockedBlockPool.

#include "platform/threads/RecursiveMutex.h"

struct OsCriticalSection {
    platform::RecursiveMutex mutex;
    bool initialised = false;
};
