#pragma once
// Every thread of the program except the main thread is a Thread subclass whose run() is the body. The owner
// starts it, signals its own stop flag or event, joins and closes it, and only then deletes it: the
// destructor neither stops, joins nor closes. start, join and closeHandle are the owner's; sleep guards
// itself.

#include "gp/src/Common/ThreadPriority.h"
#include "platform/threads/NativeThread.h"

#include <cstdint>

// The system thread behind a Thread: its id and handle.
class ThreadHandle {
public:
    // Sets the priority of the running thread; a thread not started is left alone.
    void setPriority(ThreadPriority priority);

    bool valid() const { return native_.valid(); }
    uint32_t id() const { return native_.id(); }
    bool isCurrent() const { return native_.isCurrent(); }

    platform::NativeThread& native() { return native_; }

private:
    platform::NativeThread native_;
};

class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    virtual ~Thread() = default;

    // Stores priority and stack size (0 = the system's default) and starts run() on a new thread at that
    // priority. False when the thread has a handle already or the system made no thread.
    bool start(ThreadPriority priority = ThreadPriority(), uint32_t stackSize = 0);
    // Waits without a time-out until run() has returned; nothing when there is no handle.
    void join();
    // Lets go of the system thread, so that the object can be started again.
    void closeHandle();
    // Sleeps only when called on the thread itself; returns at once on any other.
    void sleep(uint32_t milliseconds);

    ThreadHandle& handle() { return handle_; }
    const ThreadHandle& handle() const { return handle_; }
    ThreadPriority priority() const { return priority_; }
    uint32_t stackSize() const { return stackSize_; }

protected:
    virtual void run() = 0;

private:
    static void entry(void* thread);

    uint32_t stackSize_ = 0;
    ThreadPriority priority_;
    ThreadHandle handle_;
};

// Start and stop of the thread facility, on the main thread: initThreads creates the main-thread object
// (MainThread.h) when none exists and is false when already initialised; exitThreads deletes the one it made.
bool initThreads();
void exitThreads();
