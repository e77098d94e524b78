/*
 * Turns system priorities into Linux scheduling classes and nice values and applies them to one
 * thread by its kernel id. schedulingFor decides without touching the system; applyThreadPriority
 * carries the decision out and returns false when the class or nice value was refused. A refused
 * real-time request falls back to the normal class at nice 0 and is reported once per process.
 */
#include "platform/threads/ThreadScheduling.h"

#include <atomic>
#include <cstdio>
#include <sched.h>
#include <sys/resource.h>

namespace platform {

namespace {

constexpr int32_t timeCritical = 15;
constexpr int32_t idle = -15;
constexpr int niceLimit = 2;

std::atomic<bool> fallbackReported{false};

void reportRealTimeRefused() {
    if (!fallbackReported.exchange(true))
        std::fprintf(stderr, "SelvaneCX: real-time scheduling not permitted (RLIMIT_RTPRIO / CAP_SYS_NICE); "
                             "audio threads run at normal priority\n");
}

bool setClass(uint32_t threadId, int policy, int priority) {
    sched_param parameter{};
    parameter.sched_priority = priority;
    return sched_setscheduler(static_cast<pid_t>(threadId), policy, &parameter) == 0;
}

// Tries the preferred real-time priority, then the highest one the user's RLIMIT_RTPRIO grants.
bool enterRealTime(uint32_t threadId) {
    if (setClass(threadId, SCHED_FIFO, realTimePriority)) return true;
    rlimit limit{};
    // Below 1 nothing is granted; at or above realTimePriority the first try was already within
    // the limit, so it failed for another reason and a repeat would not help.
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur < 1 ||
        limit.rlim_cur >= rlim_t(realTimePriority))
        return false;
    return setClass(threadId, SCHED_FIFO, static_cast<int>(limit.rlim_cur));
}

bool setNice(uint32_t threadId, int nice) {
    // On Linux, PRIO_PROCESS with a thread id changes that thread alone.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0;
}

} // namespace

SchedulingRequest schedulingFor(int32_t systemPriority) {
    if (systemPriority >= timeCritical) return {SchedulingClass::RealTime, 0};
    if (systemPriority <= idle) return {SchedulingClass::Idle, 0};
    // Nice runs the other way: 14 gives -14, which is held to -2. The early returns above also
    // keep the lowest int32_t from being negated, which would overflow.
    const int nice = -systemPriority;
    return {SchedulingClass::Normal, nice < -niceLimit ? -niceLimit : nice > niceLimit ? niceLimit : nice};
}

bool applyThreadPriority(uint32_t threadId, int32_t systemPriority) {
    const SchedulingRequest request = schedulingFor(systemPriority);
    switch (request.schedulingClass) {
    case SchedulingClass::RealTime:
        if (enterRealTime(threadId)) return true;
        reportRealTimeRefused();
        setClass(threadId, SCHED_OTHER, 0);
        setNice(threadId, 0);
        return false;
    case SchedulingClass::Idle:
        return setClass(threadId, SCHED_IDLE, 0);
    case SchedulingClass::Normal:
        break;
    }
    // The result is kept and not returned at once, so the nice value is tried even if the class
    // was refused.
    const bool classSet = setClass(threadId, SCHED_OTHER, 0);
    // Raising priority (a lower nice value) needs RLIMIT_NICE or CAP_SYS_NICE; without them the thread
    // simply keeps its present nice value.
    return setNice(threadId, request.nice) && classSet;
}

} // namespace platform
