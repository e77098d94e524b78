/*
 * Creates a thread that stops at a gate before its entry runs, and joins, detaches or adopts
 * threads. createHeld and trampoline meet in two steps over one mutex and condition variable: the
 * new thread publishes its id, then waits until release, which join and close also call. After a
 * join the object still counts as valid; close must clear it before createHeld accepts another
 * thread.
 */
#include "platform/threads/NativeThread.h"

#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// Raises the size to the system minimum and rounds it up to whole pages, as
// pthread_attr_setstacksize may refuse other sizes: with 4096-byte pages, 20000 becomes 20480 if
// the minimum is no larger.
size_t usableStackSize(size_t requested) {
    const size_t least = static_cast<size_t>(PTHREAD_STACK_MIN);
    const size_t size = requested < least ? least : requested;
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096;
    return (size + pageSize - 1) / pageSize * pageSize;
}

} // namespace

uint32_t currentThreadId() {
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

void* NativeThread::trampoline(void* self) {
    auto* thread = static_cast<NativeThread*>(self);
    Entry entry;
    void* argument;
    {
        std::unique_lock<std::mutex> hold(thread->gateMutex_);
        thread->id_ = currentThreadId();
        thread->idKnown_ = true;
        thread->gateChanged_.notify_all();
        thread->gateChanged_.wait(hold, [thread] { return thread->released_; });
        // Copied under the lock: the object is not touched after this block, so the entry runs on
        // the thread's own copies.
        entry = thread->entry_;
        argument = thread->argument_;
    }
    if (entry) entry(argument);
    return nullptr;
}

bool NativeThread::createHeld(Entry entry, void* argument, size_t stackSize) {
    if (valid_) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    if (stackSize != 0 && pthread_attr_setstacksize(&attributes, usableStackSize(stackSize)) != 0) {
        pthread_attr_destroy(&attributes);
        return false;
    }
    {
        // The gate is shut before the thread exists; done later, this could wipe out an id already
        // announced.
        std::lock_guard<std::mutex> hold(gateMutex_);
        idKnown_ = false;
        released_ = false;
        entry_ = entry;
        argument_ = argument;
    }
    const bool created = pthread_create(&thread_, &attributes, &NativeThread::trampoline, this) == 0;
    pthread_attr_destroy(&attributes);
    if (!created) return false;
    std::unique_lock<std::mutex> hold(gateMutex_);
    gateChanged_.wait(hold, [this] { return idKnown_; });
    valid_ = true;
    joinable_ = true;
    return true;
}

void NativeThread::release() {
    std::lock_guard<std::mutex> hold(gateMutex_);
    released_ = true;
    gateChanged_.notify_all();
}

void NativeThread::adoptCurrent() {
    thread_ = pthread_self();
    id_ = currentThreadId();
    valid_ = true;
    joinable_ = false;
}

bool NativeThread::isCurrent() const {
    return valid_ && pthread_equal(thread_, pthread_self());
}

void NativeThread::join() {
    if (!valid_ || !joinable_ || isCurrent()) return;
    // A thread still held at the gate would never end.
    release();
    pthread_join(thread_, nullptr);
    joinable_ = false;
}

void NativeThread::close() {
    if (!valid_) return;
    if (joinable_) {
        // A thread that was still held now runs its entry, since it would otherwise wait at the
        // gate for good.
        release();
        pthread_detach(thread_);
    }
    thread_ = pthread_t{};
    id_ = 0;
    valid_ = false;
    joinable_ = false;
}

} // namespace platform
