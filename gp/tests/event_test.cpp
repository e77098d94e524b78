/*
 * Checks Event in both reset modes: an automatic event lets one wait through and clears itself, a
 * manual one stays signalled until reset(). Waiter threads report through an atomic once wait()
 * has returned. To show that a thread is still held, a test sleeps briefly and looks at the
 * atomic, then sets the event so that the thread can be joined. Such a sleep can miss a fault on a
 * slow machine but cannot invent one.
 */
#include "gp/src/Common/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Polls until the condition holds or a generous deadline passes, so that a fault fails instead of hanging.
template <class Condition> bool eventually(Condition condition) {
    // At most 1000 sleeps of 5 ms, so about five seconds before giving up.
    for (int i = 0; i < 1000 && !condition(); ++i)
        std::this_thread::sleep_for(5ms);
    return condition();
}

struct EventFixture : ::testing::Test {
    void TearDown() override { event.close(); }
    Event event;
};

TEST_F(EventFixture, SecondCreateFailsAndKeepsTheEvent) {
    ASSERT_TRUE(event.create());
    event.set();
    EXPECT_FALSE(event.create(EventReset::Manual));
    // Had the refused create() replaced or cleared the event, this would block for good.
    event.wait(); // the kept event is still signalled
    event.close();
    EXPECT_FALSE(event.isCreated());
    event.close();
    EXPECT_TRUE(event.create());
}

TEST_F(EventFixture, CallsOnAnEventWithoutHandleReturnAtOnce) {
    event.set();
    event.reset();
    event.wait();
    EXPECT_FALSE(event.isCreated());
}

TEST_F(EventFixture, AutoResetSetBeforeWaitReleasesOneWaitAndClears) {
    ASSERT_TRUE(event.create());
    // An automatic event is either set or not and keeps no count, so these two calls let only one
    // wait through.
    event.set();
    event.set();
    event.wait();
    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        event.wait();
        passed = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(passed) << "a second set before the first wait is not counted";
    event.set();
    waiter.join();
    EXPECT_TRUE(passed);
}

TEST_F(EventFixture, AutoResetOneSetReleasesOneOfTwoWaiters) {
    ASSERT_TRUE(event.create());
    std::atomic<int> passed{0};
    std::thread a([&] {
        event.wait();
        ++passed;
    });
    std::thread b([&] {
        event.wait();
        ++passed;
    });
    // It does not matter whether the threads are waiting yet: the signal stays pending until one
    // of them takes it.
    event.set();
    // The first release is awaited before the sleep, so that the sleep is spent watching for a
    // wrong second one.
    EXPECT_TRUE(eventually([&] { return passed == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(passed, 1);
    event.set();
    a.join();
    b.join();
    EXPECT_EQ(passed, 2);
}

TEST_F(EventFixture, ResetClearsAPendingSet) {
    ASSERT_TRUE(event.create());
    event.set();
    event.reset();
    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        event.wait();
        passed = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(passed);
    event.set();
    waiter.join();
}

TEST_F(EventFixture, ManualResetReleasesEveryWaiterAndStaysSignalled) {
    ASSERT_TRUE(event.create(EventReset::Manual));
    std::atomic<int> passed{0};
    std::thread waiters[3];
    for (auto& waiter : waiters)
        waiter = std::thread([&] {
            event.wait();
            ++passed;
        });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(passed, 0);
    event.set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(passed, 3);
    // Neither wait uses up the signal, so both return at once; only reset() makes the next waiter
    // block.
    event.wait();
    event.wait();
    event.reset();
    std::atomic<bool> late{false};
    std::thread after([&] {
        event.wait();
        late = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(late);
    event.set();
    after.join();
}

} // namespace
