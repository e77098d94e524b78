/*
 * Tries the thread wrapper on real system threads: starting, joining and closing, priorities,
 * stack sizes, sleeping, and the one object that stands for the main thread. Small Thread
 * subclasses run the test's own code as their body, and an event often holds that body back until
 * the test has made its checks from outside. Results come back through atomics or through plain
 * variables that are read after join. A thread object goes through start, join and closeHandle,
 * and only then may it start again.
 */
#include "gp/src/Common/Event.h"
#include "gp/src/Common/MainThread.h"
#include "gp/src/Common/Thread.h"
#include "gp/src/Common/Timing.h"
#include "platform/threads/NativeThread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

TEST(ThreadPriority, LevelsGiveTheSystemPriorities) {
    struct Case {
        int32_t level;
        int32_t value;
    };
    // Only levels 0 to 5 have a value of their own; anything outside, negative or large, counts as
    // normal and gives 0.
    const Case cases[] = {{0, 0}, {1, 2}, {2, -2}, {3, 15}, {4, 15}, {5, -15},
                          {6, 0}, {7, 0}, {8, 0},  {9, 0},  {-1, 0}, {1000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ThreadPriority(c.level).value(), c.value) << c.level;
    EXPECT_EQ(ThreadPriority().value(), 0);
    // setValue bypasses the table of levels and takes the number as it is, even -7, which no level
    // gives.
    ThreadPriority raw;
    raw.setValue(15);
    EXPECT_EQ(raw.value(), 15);
    raw.setValue(-7);
    EXPECT_EQ(raw.value(), -7);
}

// Runs a function as its body, and records what it saw of itself.
class FunctionThread : public Thread {
public:
    explicit FunctionThread(std::function<void(FunctionThread&)> body = {}) : body_(std::move(body)) {}
    // Goes up after the body has returned, so it counts finished runs and not starts.
    std::atomic<int> runs{0};
    std::atomic<uint32_t> seenId{0};

protected:
    void run() override {
        seenId = platform::currentThreadId();
        // Calling an empty std::function throws, and a thread made without a body has one.
        if (body_) body_(*this);
        ++runs;
    }

private:
    std::function<void(FunctionThread&)> body_;
};

TEST(Thread, StartsOnceUntilJoinedAndClosed) {
    Event go;
    ASSERT_TRUE(go.create());
    // Waiting on the event keeps the thread alive through the checks below, so the second start
    // surely meets a running thread.
    FunctionThread thread([&](FunctionThread&) { go.wait(); });
    EXPECT_FALSE(thread.handle().valid());
    ASSERT_TRUE(thread.start(ThreadPriority(ThreadPriority::levelLowest), 0));
    EXPECT_TRUE(thread.handle().valid());
    EXPECT_NE(thread.handle().id(), 0u);
    EXPECT_FALSE(thread.start(ThreadPriority(), 65536)) << "started already";
    EXPECT_EQ(thread.priority().value(), -2);
    EXPECT_EQ(thread.stackSize(), 0u) << "a refused start changes nothing";
    go.set();
    thread.join();
    // Joining again returns at once, and the handle with its id stays until closeHandle.
    thread.join();
    EXPECT_EQ(thread.runs, 1);
    EXPECT_EQ(thread.seenId, thread.handle().id());
    thread.closeHandle();
    EXPECT_FALSE(thread.handle().valid());
    EXPECT_EQ(thread.handle().id(), 0u);

    // With the handle closed the same object can start a second time, and its count goes on from 1
    // to 2.
    ASSERT_TRUE(thread.start());
    go.set();
    thread.join();
    thread.closeHandle();
    EXPECT_EQ(thread.runs, 2);
    go.close();
}

TEST(Thread, JoinAndCloseWithoutHandleDoNothing) {
    FunctionThread thread;
    thread.join();
    thread.closeHandle();
    // A thread that was never started is not the caller, so this returns at once and does not wait
    // 100 seconds.
    thread.sleep(100000);
    EXPECT_EQ(thread.runs, 0);
}

// Its last act is to say that it finished, so the test knows when the body has let go of everything.
class FinishingThread : public Thread {
public:
    Event go;
    std::atomic<bool> finished{false};

protected:
    void run() override {
        go.wait();
        finished = true;
    }
};

TEST(Thread, ClosingWithoutJoinLetsTheThreadFinishOnItsOwn) {
    FinishingThread thread;
    ASSERT_TRUE(thread.go.create());
    ASSERT_TRUE(thread.start());
    // Gives up the handle while the body still waits; the thread itself must go on.
    thread.closeHandle();
    EXPECT_FALSE(thread.handle().valid());
    thread.go.set();
    // Without a handle there is nothing to join, so the test looks for the flag, up to 1000 times
    // 5 milliseconds. The object must outlive the body, which still uses its members.
    for (int i = 0; i < 1000 && !thread.finished; ++i)
        sleepMilliseconds(5);
    EXPECT_TRUE(thread.finished);
    thread.go.close();
}

TEST(Thread, SleepActsOnlyOnTheThreadItself) {
    Event go;
    ASSERT_TRUE(go.create());
    std::atomic<int64_t> slept{0};
    FunctionThread thread([&](FunctionThread& self) {
        // Held back until the foreign call has returned, so the two sleeps are not mixed up in the
        // measurement.
        go.wait();
        const int64_t before = readTickCounter();
        self.sleep(30);
        slept = ticksToMilliseconds(readTickCounter() - before);
    });
    ASSERT_TRUE(thread.start());
    // From a foreign thread a day's sleep returns at once; a fault would hang the test.
    thread.sleep(24 * 3600 * 1000);
    go.set();
    thread.join();
    thread.closeHandle();
    EXPECT_GE(slept, 30);
    go.close();
}

TEST(Thread, StackSizeIsAtLeastTheAskedSizeAndTinyOnesStillRun) {
    // One byte is below what the system accepts for a stack, so the size must be raised and the
    // start must not fail.
    for (uint32_t asked : {1u, 200000u, 1u << 20}) {
        std::atomic<size_t> stack{0};
        FunctionThread thread([&](FunctionThread&) {
            pthread_attr_t attributes;
            size_t size = 0;
            // Asks the running thread for the size it really got. If the query fails, size stays 0
            // and the check below reports it.
            if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
                pthread_attr_getstacksize(&attributes, &size);
                pthread_attr_destroy(&attributes);
            }
            stack = size;
        });
        ASSERT_TRUE(thread.start(ThreadPriority(), asked));
        thread.join();
        thread.closeHandle();
        EXPECT_GE(stack, asked);
        EXPECT_EQ(thread.runs, 1);
    }
}

// The priority is in place before the body runs.
TEST(Thread, BodyRunsAtItsPriority) {
    // Plain variables are enough, because each is read after the join that ends its writer.
    int policy = -1;
    int nice = 99;
    FunctionThread idle([&](FunctionThread&) { policy = sched_getscheduler(0); });
    ASSERT_TRUE(idle.start(ThreadPriority(ThreadPriority::levelIdle)));
    idle.join();
    idle.closeHandle();
    EXPECT_EQ(policy, SCHED_IDLE);

    // On Linux a nice value belongs to a single thread and is asked for by thread id. Its sign
    // runs the other way, so priority -2 shows as nice 2.
    FunctionThread lowest(
        [&](FunctionThread& self) { nice = getpriority(PRIO_PROCESS, self.handle().id()); });
    ASSERT_TRUE(lowest.start(ThreadPriority(ThreadPriority::levelLowest)));
    lowest.join();
    lowest.closeHandle();
    EXPECT_EQ(nice, 2);

    // Real time where the system permits it, else normal: the start never fails over it.
    FunctionThread critical([&](FunctionThread&) { policy = sched_getscheduler(0); });
    ASSERT_TRUE(critical.start(ThreadPriority(ThreadPriority::levelTimeCritical)));
    critical.join();
    critical.closeHandle();
    EXPECT_TRUE(policy == SCHED_FIFO || policy == SCHED_OTHER) << policy;
}

TEST(Thread, SetPriorityChangesARunningThread) {
    Event go;
    ASSERT_TRUE(go.create());
    int policy = -1;
    FunctionThread thread([&](FunctionThread&) {
        go.wait();
        policy = sched_getscheduler(0);
    });
    ASSERT_TRUE(thread.start());
    // The body is still held by the event, so the change is in place before it looks at its own
    // policy.
    thread.handle().setPriority(ThreadPriority(ThreadPriority::levelIdle));
    go.set();
    thread.join();
    thread.closeHandle();
    EXPECT_EQ(policy, SCHED_IDLE);
    go.close();
}

TEST(MainThread, InitThreadsMakesOneForTheCallingThread) {
    ASSERT_TRUE(initThreads());
    // An object exists already, so the second call makes none and says so.
    EXPECT_FALSE(initThreads());
    MainThread* main = MainThread::instance();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->handle().id(), platform::currentThreadId());
    EXPECT_TRUE(main->handle().isCurrent());
    EXPECT_FALSE(main->start()) << "it has a handle";
    main->join(); // never waits on itself
    // Starts as true, so the false expected below can only come from the other thread.
    std::atomic<bool> current{true};
    std::thread other([&] { current = main->handle().isCurrent(); });
    other.join();
    EXPECT_FALSE(current);
    exitThreads();
    EXPECT_EQ(MainThread::instance(), nullptr);
    // A second exit finds nothing to remove and does no harm, and a later initThreads makes a new
    // object.
    exitThreads();
    ASSERT_TRUE(initThreads());
    EXPECT_NE(MainThread::instance(), nullptr);
    exitThreads();
}

TEST(MainThread, OneMadeByTheProgramIsKept) {
    auto* own = new MainThread;
    // Succeeds without making another object. As the instance is not its own, exitThreads leaves
    // it in place, the program deletes it itself, and only that clears the instance.
    ASSERT_TRUE(initThreads());
    EXPECT_EQ(MainThread::instance(), own);
    exitThreads();
    EXPECT_EQ(MainThread::instance(), own);
    delete own;
    EXPECT_EQ(MainThread::instance(), nullptr);
}

} // namespace
