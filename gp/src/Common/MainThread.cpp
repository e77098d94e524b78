/*
 * Keeps the record of which object stands for the main thread, and creates and deletes that object
 * when no other has recorded itself. The release store pairs with the acquire load in instance(),
 * so a reader sees a fully adopted handle.
 */
#include "gp/src/Common/MainThread.h"

#include <atomic>

namespace {

std::atomic<MainThread*> recorded{nullptr};
MainThread* madeByInit = nullptr;
bool threadsInitialised = false;

} // namespace

MainThread::MainThread() {
    handle().native().adoptCurrent();
    recorded.store(this, std::memory_order_release);
}

MainThread::~MainThread() {
    closeHandle();
    MainThread* self = this;
    // Clears the record only while it still names this object; a later one stays recorded.
    recorded.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

MainThread* MainThread::instance() {
    return recorded.load(std::memory_order_acquire);
}

bool initThreads() {
    // A second start without exitThreads between is reported as a failure.
    if (threadsInitialised) return false;
    if (!MainThread::instance()) madeByInit = new MainThread;
    threadsInitialised = true;
    return true;
}

void exitThreads() {
    // Ours is deleted even when another object has since recorded itself, so that it never leaks.
    if (threadsInitialised && madeByInit) {
        delete madeByInit;
        madeByInit = nullptr;
    }
    threadsInitialised = false;
}
