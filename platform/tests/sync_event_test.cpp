#include "platform/threads/SyncEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using platform::EventReset;
using platform::SyncEvent;
using namespace std::chrono_literals;

// Polls until the condition holds or a generous deadline passes, so that a fault fails instead of hanging.
template <class Condition> bool eventually(Condition condition) {
    for (int i = 0; i < 1000 && !condition(); ++i)
        std::this_thread::sleep_for(5ms);
    return condition();
}

struct Waiters {
    Waiters(SyncEvent& event, int count) : event(event), count(count) {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this, &event] {
                event.wait();
                ++passed;
            });
        arrived = eventually([&] { return event.waitingThreads() == unsigned(count); });
    }
    // After a failed check some may still wait: let them go rather than hang.
    ~Waiters() {
        while (passed < count) {
            event.set();
            std::this_thread::sleep_for(1ms);
        }
        for (auto& thread : threads)
            thread.join();
    }
    SyncEvent& event;
    const int count;
    std::vector<std::thread> threads;
    std::atomic<int> passed{0};
    bool arrived = false;
};

// Each set made while threads wait lets exactly one of them through, however quickly the sets follow.
TEST(SyncEvent, AutoResetSetsReleaseOneWaiterEach) {
    SyncEvent event(EventReset::Automatic);
    Waiters waiters(event, 3);
    ASSERT_TRUE(waiters.arrived);
    event.set();
    event.set();
    EXPECT_TRUE(eventually([&] { return waiters.passed == 2; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(waiters.passed, 2);
    EXPECT_EQ(event.waitingThreads(), 1u);
    event.set();
}

// A manual-reset set releases every thread waiting at that moment, even when a reset follows at once.
TEST(SyncEvent, ManualResetSetThenResetReleasesThoseWaiting) {
    SyncEvent event(EventReset::Manual);
    {
        Waiters waiters(event, 3);
        ASSERT_TRUE(waiters.arrived);
        event.set();
        event.reset();
        EXPECT_TRUE(eventually([&] { return waiters.passed == 3; }));
    }
    Waiters late(event, 1);
    ASSERT_TRUE(late.arrived) << "the reset holds for later waiters";
    event.set();
}

} // namespace
