/*
 * Draws a counter as five seven-segment digits and recovers the number from screen pixels. Both
 * directions take the position of a segment from placed() and its pattern from digitSegments, so a
 * change of layout or pattern reaches drawing and reading together. Reading looks at one pixel in
 * the middle of each segment and ignores the moving bar.
 */
#include "tools/uia-demo/CounterDisplay.h"

namespace {

constexpr uint32_t background = 0xFF202830;
constexpr uint32_t segmentOn = 0xFF30E060;
constexpr uint32_t segmentOff = 0xFF2C3A36;
constexpr uint32_t barColour = 0xFFE0A030;
constexpr int scale = 2;
constexpr int digitLeft = 20;
constexpr int digitTop = 30;
constexpr int digitPitch = 56;

struct Segment {
    int x, y, w, h;
};

// Segments a to g of a 24 x 40 cell, before scaling.
constexpr Segment segments[7] = {{4, 0, 16, 5},  {19, 4, 5, 15}, {19, 21, 5, 15}, {4, 35, 16, 5},
                                 {0, 21, 5, 15}, {0, 4, 5, 15},  {4, 17, 16, 5}};
constexpr uint8_t digitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Only the cell is scaled, not the pitch: position 1, segment 0 lands at x = 20 + 56 + 8 = 84, y =
// 30, and is 32 x 10 pixels.
Segment placed(int position, int segment) {
    const Segment& s = segments[segment];
    return {digitLeft + position * digitPitch + s.x * scale, digitTop + s.y * scale, s.w * scale,
            s.h * scale};
}

} // namespace

void drawCounter(Picture& picture, uint32_t counter) {
    picture.fillArea(0, 0, displayWidth, displayHeight, background);
    uint32_t value = counter % 100000;
    // Runs from the right because value % 10 yields the lowest digit first; 42 appears as 00042.
    for (int position = displayDigits - 1; position >= 0; --position) {
        uint8_t lit = digitSegments[value % 10];
        value /= 10;
        for (int segment = 0; segment < 7; ++segment) {
            Segment s = placed(position, segment);
            picture.fillArea(s.x, s.y, s.w, s.h, (lit >> segment) & 1 ? segmentOn : segmentOff);
        }
    }
    // A bar that moves with every tick, so that a running demo visibly runs.
    int barX = static_cast<int>(counter * 8 % (displayWidth - 16)); // the 16-pixel bar stays inside
    // At 8 pixels a tick over a range of 304, the bar is back at the left edge after 38 ticks.
    picture.fillArea(barX, displayHeight - 20, 16, 8, barColour);
}

int64_t readCounter(const std::vector<uint32_t>& pixels, int width, int height) {
    if (width < displayWidth || height < displayHeight ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return -1;
    int64_t value = 0;
    for (int position = 0; position < displayDigits; ++position) {
        uint8_t lit = 0;
        for (int segment = 0; segment < 7; ++segment) {
            Segment s = placed(position, segment);
            uint32_t centre =
                pixels[static_cast<size_t>(s.y + s.h / 2) * width + s.x + s.w / 2] | 0xFF000000u;
            // A pixel of neither segment colour, for instance from something covering the window,
            // fails the whole reading.
            if (centre == segmentOn)
                lit |= 1 << segment;
            else if (centre != segmentOff)
                return -1;
        }
        int digit = -1;
        for (int d = 0; d < 10; ++d)
            if (digitSegments[d] == lit) digit = d;
        if (digit < 0) return -1;
        value = value * 10 + digit;
    }
    return value;
}
