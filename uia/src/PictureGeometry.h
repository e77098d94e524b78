#pragma once
// Points and rectangles of the drawing layer (Picture and everything drawn into one). Rectangles are left,
// top, right, bottom with right and bottom exclusive. Plain values, any thread.

#include <cstdint>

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
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The common part of a and b; false (and out untouched) when they do not overlap or either is empty.
bool intersectRects(const Rect& a, const Rect& b, Rect& out);
