#pragma once
// Points and rectangles of the drawing layer (Picture and everything drawn into one). Rectangles are left,
// top, right, bottom with right and bottom exclusive. Plain values, any thread.

#include <cstdint>
#include <limits>

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    // Worked out in 64 bits and held to the int32 range: a rectangle from a hostile record may span more
    // than int32 can count.
    int32_t width() const { return span(left, right); }
    int32_t height() const { return span(top, bottom); }

    friend bool operator==(const Rect&, const Rect&) = default;

private:
    static int32_t span(int32_t from, int32_t to) {
        const int64_t d = int64_t{to} - from;
        if (d > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (d < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(d);
    }
};

// The common part of a and b; false (and out untouched) when they do not overlap or either is empty.
bool intersectRects(const Rect& a, const Rect& b, Rect& out);
