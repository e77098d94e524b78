/*
 * Carries calls from other threads to the GUI thread through one locked queue. postGuiCall appends
 * and wakes the loop, runGuiCalls takes the whole batch and runs it, and callOnGuiThread builds on
 * posting by adding a wait for the end of its call.
 */
#include "uia/src/GuiCalls.h"

#include "platform/video/VideoBackend.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The one lock guards both the calls and the GUI thread's id. Until markGuiThread runs, that id is
// the thread that first reached queue().
struct CallQueue {
    std::mutex lock;
    std::deque<std::function<void()>> calls;
    std::thread::id gui = std::this_thread::get_id();
};

CallQueue& queue() {
    static CallQueue q;
    return q;
}

} // namespace

void markGuiThread() {
    CallQueue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.gui = std::this_thread::get_id();
}

bool isGuiThread() {
    CallQueue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    return q.gui == std::this_thread::get_id();
}

void postGuiCall(std::function<void()> call) {
    if (!call) return;
    CallQueue& q = queue();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.calls.push_back(std::move(call));
    }
    // The wake comes after the push, so a woken loop finds the call, and outside the lock, so it
    // need not wait for this thread. Without a back-end the call stays queued until runGuiCalls.
    if (platform::VideoBackend* video = platform::videoBackend()) video->wake();
}

void callOnGuiThread(const std::function<void()>& call) {
    if (!call) return;
    // Posting from the GUI thread and then waiting would deadlock, as the waiter is the one that
    // must run the queue.
    if (isGuiThread()) {
        call();
        return;
    }
    struct Done {
        std::mutex lock;
        std::condition_variable ran;
        bool finished = false;
    };
    auto done = std::make_shared<Done>();
    // call can be captured by reference because this function does not return before it has run.
    // done is shared, so the lock and condition outlive a waiter that returns while the GUI thread
    // is still leaving the destructor.
    postGuiCall([&call, done] {
        // The waiter is released however the call ends (std::bad_alloc travels on to the loop).
        struct Release {
            Done& d;
            ~Release() {
                std::lock_guard<std::mutex> hold(d.lock);
                d.finished = true;
                d.ran.notify_all();
            }
        } release{*done};
        call();
    });
    std::unique_lock<std::mutex> hold(done->lock);
    // The predicate covers a call that finished before the wait began, as well as spurious
    // wake-ups.
    done->ran.wait(hold, [&] { return done->finished; });
}

size_t runGuiCalls() {
    CallQueue& q = queue();
    std::deque<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> hold(q.lock);
        // Swapping the batch out lets the calls run without the lock, so they may post again. If
        // three calls are queued and one posts a fourth, this run returns 3 and the fourth waits
        // for the next run.
        due.swap(q.calls);
    }
    for (auto& call : due)
        call();
    return due.size();
}
