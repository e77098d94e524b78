#pragma once
// A thread priority on the system's scale (-15 idle ... 0 normal ... 15 time-critical), made from a level of
// the library's own scale or set raw. A plain value, copied freely.

#include <cstdint>

class ThreadPriority {
public:
    // Levels of the library's scale; level 4 is time-critical too, any other level means normal.
    static constexpr int32_t levelNormal = 0;
    static constexpr int32_t levelHighest = 1;
    static constexpr int32_t levelLowest = 2;
    static constexpr int32_t levelTimeCritical = 3;
    static constexpr int32_t levelIdle = 5;

    ThreadPriority() = default;
    explicit ThreadPriority(int32_t level) : value_(systemPriorityOfLevel(level)) {}

    // Stores a raw system priority in place of a level's.
    void setValue(int32_t systemPriority) { value_ = systemPriority; }
    int32_t value() const { return value_; }

    static int32_t systemPriorityOfLevel(int32_t level);

private:
    int32_t value_ = 0;
};
