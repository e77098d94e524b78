/*
 * Runs a subclass's run() on a native thread, passing the object itself as the argument of the
 * static entry function, so it must outlive the thread.
 */
#include "gp/src/Common/Thread.h"

#include "gp/src/Common/Timing.h"
#include "platform/threads/ThreadScheduling.h"

void ThreadHandle::setPriority(ThreadPriority priority) {
    if (native_.valid()) platform::applyThreadPriority(native_.id(), priority.value());
}

void Thread::entry(void* thread) {
    if (thread) static_cast<Thread*>(thread)->run();
}

bool Thread::start(ThreadPriority priority, uint32_t stackSize) {
    if (handle_.valid()) return false;
    stackSize_ = stackSize;
    priority_ = priority;
    // Created held so that the priority is in place before run() begins; setPriority needs the
    // valid handle this call makes.
    if (!handle_.native().createHeld(&Thread::entry, this, stackSize)) return false;
    handle_.setPriority(priority_);
    handle_.native().release();
    return true;
}

void Thread::join() {
    handle_.native().join();
}

void Thread::closeHandle() {
    handle_.native().close();
}

void Thread::sleep(uint32_t milliseconds) {
    if (handle_.isCurrent()) sleepMilliseconds(milliseconds);
}
