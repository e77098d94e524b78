#pragma once
// The size of a form or of what a host shows: width and height in pixels. A plain value, any thread.

#include <cstdint>

struct Size {
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};
