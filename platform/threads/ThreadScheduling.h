#pragma once
// Thread priorities on the Windows scale the program speaks (-15 idle ... 0 normal ... 15 time-critical),
// applied to one kernel thread. Time-critical becomes SCHED_FIFO where the user may have it; otherwise the
// thread stays at normal priority, one line on stderr says so, and nothing fails. The process's own class is
// never touched. Any thread may call this for any thread of the process.

#include <cstdint>

namespace platform {

enum class SchedulingClass { Normal, RealTime, Idle };

// What a system priority asks of Linux: the class and, for the normal class, the nice value.
struct SchedulingRequest {
    SchedulingClass schedulingClass = SchedulingClass::Normal;
    int nice = 0;
};

constexpr int realTimePriority = 70;

SchedulingRequest schedulingFor(int32_t systemPriority);

// Applies as much of the request as the system allows; returns whether all of it took effect.
bool applyThreadPriority(uint32_t threadId, int32_t systemPriority);

} // namespace platform
