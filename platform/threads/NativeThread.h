#pragma once
// A system thread as the general library's Thread sees it: created held at a start gate (so its priority can
// be set before its body runs), then released; joined or detached by its owner. It also stands for a thread
// it did not create (the main thread), which is never joined. The owning thread makes every call except
// isCurrent; the object must outlive the thread's passage through the gate, i.e. live until join.

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace platform {

class NativeThread {
public:
    using Entry = void (*)(void* argument);

    NativeThread() = default;
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    // Starts a thread that waits at the gate; returns once its id is known. False when one is held already
    // or the system made none. A stack size of 0 takes the system's default.
    bool createHeld(Entry entry, void* argument, size_t stackSize);
    // Lets a held thread run its entry.
    void release();
    // Stands for the calling thread without owning it.
    void adoptCurrent();

    // Waits until a created thread has ended; at once for an adopted one, the caller itself, or after a join.
    void join();
    // Lets go of the thread: an unjoined one is detached so the system frees it when it ends.
    void close();

    bool valid() const { return valid_; }
    // The kernel thread id, 0 when none is held.
    uint32_t id() const { return id_; }
    bool isCurrent() const;

private:
    static void* trampoline(void* self);

    pthread_t thread_{};
    uint32_t id_ = 0;
    bool valid_ = false;
    bool joinable_ = false;

    std::mutex gateMutex_;
    std::condition_variable gateChanged_;
    bool idKnown_ = false;
    bool released_ = false;
    Entry entry_ = nullptr;
    void* argument_ = nullptr;
};

// Kernel id of the calling thread.
uint32_t currentThreadId();

} // namespace platform
