#pragma once
// The demo's picture: a counter drawn as seven-segment digits, and the reverse, reading the number back
// from the pixels a window shows, so that a screenshot can be checked without a person looking at it.

#include "uia/src/Picture.h"

#include <cstdint>
#include <vector>

constexpr int displayWidth = 320;
constexpr int displayHeight = 160;
constexpr int displayDigits = 5;

// Draws the whole picture for this counter value (modulo 100000).
void drawCounter(Picture& picture, uint32_t counter);

// The counter a 0xAARRGGBB top-down screen of at least the display's size shows, or -1 when the digits
// cannot be read.
int64_t readCounter(const std::vector<uint32_t>& pixels, int width, int height);
