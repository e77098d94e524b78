#pragma once
// The system lock behind a critical section: a recursive pthread mutex, optionally with priority inheritance
// for locks that real-time threads share with ordinary ones. The record lives wherever its owner places it
// (a block of the critical-section pool); init and destroy are the owner's, lock and unlock any thread's.

#include <pthread.h>

namespace platform {

enum class LockProtocol {
    Normal,
    // A real-time thread that waits on the lock lends its priority to the holder.
    PriorityInheritance,
};

class RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    // False when the system refused the mutex (never for the normal protocol on Linux).
    bool init(LockProtocol protocol);
    void destroy();

    void lock() { pthread_mutex_lock(&native_); }
    void unlock() { pthread_mutex_unlock(&native_); }
    bool tryLock() { return pthread_mutex_trylock(&native_) == 0; }

private:
    pthread_mutex_t native_{};
};

} // namespace platform
