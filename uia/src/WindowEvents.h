#pragma once
// The pointer's crossing of a window's edge, which the widget toolkit needs beside the framework events of
// FrameworkEvents.h: EventMouseEnter when the pointer comes over a window, EventMouseLeave when it leaves
// it (or its host window). Record: the client point.

#include <cstdint>

constexpr int32_t EventMouseEnter = 1003;
constexpr int32_t EventMouseLeave = 1004;

struct MouseCrossingEventData {
    int32_t x;
    int32_t y;
};
