/*
 * Checks that CriticalSection lets its holder enter again and keeps other threads out, that
 * ScopedLock leaves during unwinding, and that the pool behind the sections' records stands
 * concurrent use, exit and restart. The fixture tests run once for each LockProtocol on a section
 * made in SetUp. The pool tests start and stop the pool themselves; it is shared by the whole
 * process, so its state carries over from one test to the next.
 */
#include "gp/src/Common/CriticalSection.h"
#include "gp/src/Common/ScopedLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class CriticalSectionTest : public ::testing::TestWithParam<LockProtocol> {
protected:
    void SetUp() override { ASSERT_TRUE(section.create(GetParam())); }
    void TearDown() override { section.destroy(); }
    CriticalSection section;
};

TEST_P(CriticalSectionTest, SecondCreateKeepsTheRecordAndDestroyTwiceIsHarmless) {
    // Creating again reports success and leaves the existing record in use.
    EXPECT_TRUE(section.create(GetParam()));
    EXPECT_TRUE(section.isCreated());
    section.enter();
    section.leave();
    section.destroy();
    EXPECT_FALSE(section.isCreated());
    section.destroy();
    EXPECT_TRUE(section.create(GetParam()));
}

TEST_P(CriticalSectionTest, HolderMayEnterAgainAndOthersWaitForTheLastLeave) {
    section.enter();
    section.enter();
    // Atomic, because this thread reads it while the other may be writing it.
    std::atomic<bool> otherIn{false};
    std::thread other([&] {
        ScopedLock hold(section);
        otherIn = true;
    });
    // Two enters need two leaves. After this one the section is still held once, so the other
    // thread has to go on waiting.
    section.leave();
    // Gives the other thread time to get through if it wrongly can. On a slow machine the check
    // may miss a fault, but it cannot report a false one.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(otherIn) << "still held once";
    section.leave();
    other.join();
    EXPECT_TRUE(otherIn);
}

TEST_P(CriticalSectionTest, ExcludesOtherThreads) {
    // Deliberately not atomic: if two threads were inside at once, increments could be lost and
    // the total would fall short of 80000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                ScopedLock hold(section);
                ++counter;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 4 * 20000);
}

TEST_P(CriticalSectionTest, ScopedLockLeavesWhileAnExceptionUnwinds) {
    try {
        ScopedLock hold(section);
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
    }
    bool entered = false;
    // A second thread has to try this. The holder may enter again, so this thread would get in
    // even if the exception had left the section held.
    std::thread other([&] {
        ScopedLock hold(section);
        entered = true;
    });
    other.join();
    EXPECT_TRUE(entered);
}

INSTANTIATE_TEST_SUITE_P(Protocols, CriticalSectionTest,
                         ::testing::Values(LockProtocol::Normal, LockProtocol::PriorityInheritance));

TEST(CriticalSectionPool, ManyThreadsCreateAndDestroyPastTheFirstChunk) {
    ASSERT_TRUE(initCriticalSectionPool());
    // Four threads with 150 sections each can have 600 records in use at once. The three rounds
    // then return them and take them again.
    constexpr int perThread = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // Every thread works on sections of its own, so the pool is the only thing they
            // compete for.
            std::vector<CriticalSection> sections(perThread);
            for (int round = 0; round < 3; ++round) {
                for (auto& section : sections)
                    ASSERT_TRUE(section.create());
                for (auto& section : sections) {
                    ScopedLock hold(section);
                }
                for (auto& section : sections)
                    section.destroy();
            }
        });
    for (auto& thread : threads)
        thread.join();
}

TEST(CriticalSectionPool, RestartsAfterExit) {
    ASSERT_TRUE(initCriticalSectionPool());
    exitCriticalSectionPool();
    // A second exit in a row must do no harm, and the pool must still start afterwards.
    exitCriticalSectionPool();
    ASSERT_TRUE(initCriticalSectionPool());
    CriticalSection section;
    ASSERT_TRUE(section.create());
    section.enter();
    section.leave();
    section.destroy();
    exitCriticalSectionPool();
    // A section made without the library's start sets the pool up on demand.
    ASSERT_TRUE(section.create());
    section.destroy();
}

// A lock that outlives the library's stop (a static object, a deck on the heap) is entered, left and
// destroyed after the pool's exit: its record must still be there. The pool goes once no record is in use.
TEST(CriticalSectionPool, ALockAliveAtExitKeepsItsRecord) {
    ASSERT_TRUE(initCriticalSectionPool());
    CriticalSection late;
    ASSERT_TRUE(late.create(LockProtocol::PriorityInheritance));
    exitCriticalSectionPool();
    late.enter();
    late.leave();
    late.destroy();
    // The late record has been returned by now, so this exit finds none in use and the start below
    // begins afresh.
    exitCriticalSectionPool();
    ASSERT_TRUE(initCriticalSectionPool());
    CriticalSection fresh;
    ASSERT_TRUE(fresh.create());
    fresh.destroy();
    exitCriticalSectionPool();
}

} // namespace
