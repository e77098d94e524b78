/*
 * Checks the mapping from system priorities to Linux scheduling, first as pure values and then
 * against what the kernel reports for a live thread. The second test changes a worker thread it
 * starts itself, so the test runner's own scheduling must stay as it was. Its real-time part
 * accepts either outcome, as permission depends on the machine.
 */
#include "platform/threads/NativeThread.h"
#include "platform/threads/ThreadScheduling.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <thread>

namespace {

using platform::SchedulingClass;

TEST(ThreadScheduling, SystemPrioritiesMapToLinuxClassesAndNiceValues) {
    struct Case {
        int32_t priority;
        SchedulingClass schedulingClass;
        int nice;
    };
    // Both edges of the ranges are listed: 15 and -15 leave the normal class, while 14 and -14
    // stay in it with nice held to -2 and 2.
    const Case cases[] = {
        {15, SchedulingClass::RealTime, 0}, {31, SchedulingClass::RealTime, 0},
        {14, SchedulingClass::Normal, -2},  {2, SchedulingClass::Normal, -2},
        {1, SchedulingClass::Normal, -1},   {0, SchedulingClass::Normal, 0},
        {-1, SchedulingClass::Normal, 1},   {-2, SchedulingClass::Normal, 2},
        {-14, SchedulingClass::Normal, 2},  {-15, SchedulingClass::Idle, 0},
        {-99, SchedulingClass::Idle, 0},
    };
    for (const Case& c : cases) {
        const platform::SchedulingRequest request = platform::schedulingFor(c.priority);
        EXPECT_EQ(request.schedulingClass, c.schedulingClass) << c.priority;
        EXPECT_EQ(request.nice, c.nice) << c.priority;
    }
}

// Applies priorities one after another to one thread and reads back what the kernel holds.
TEST(ThreadScheduling, AppliesToTheNamedThreadOnly) {
    const int ownPolicy = sched_getscheduler(0);
    std::thread worker([] {
        const uint32_t id = platform::currentThreadId();
        EXPECT_TRUE(platform::applyThreadPriority(id, -15));
        EXPECT_EQ(sched_getscheduler(0), SCHED_IDLE);
        platform::applyThreadPriority(id, -2);
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        EXPECT_EQ(getpriority(PRIO_PROCESS, id), 2);
        const bool realTime = platform::applyThreadPriority(id, 15);
        EXPECT_EQ(sched_getscheduler(0), realTime ? SCHED_FIFO : SCHED_OTHER);
        if (realTime) {
            sched_param parameter{};
            sched_getparam(0, &parameter);
            // The priority may be below the preferred one, since a lower RLIMIT_RTPRIO is accepted
            // as well.
            EXPECT_GE(parameter.sched_priority, 1);
        }
    });
    worker.join();
    EXPECT_EQ(sched_getscheduler(0), ownPolicy);
}

} // namespace
