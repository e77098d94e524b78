/*
 * Turns deck state into display strings and small integers. Both time texts go through one
 * formatter, which splits a clamped number of seconds into its parts. The functions share no
 * state, so they can be called in any order.
 */
#include "program/window/DeckTexts.h"

#include <cmath>
#include <cstdio>

namespace deckTexts {

namespace {

// Whole seconds and hundredths of a non-negative time, clamped so that the texts keep their width for any
// length a source can report.
void split(double seconds, int32_t& minutes, int32_t& secs, int32_t& hundredths) {
    // Written as a negated test so that NaN becomes 0 too, instead of reaching the integer cast.
    if (!(seconds > 0.0)) seconds = 0.0;
    // The limit shows as 5999:59, and times 100 it still fits 32 bits.
    if (seconds > 359999.0) seconds = 359999.0;
    const auto whole = static_cast<int32_t>(seconds);
    minutes = whole / 60;
    secs = whole % 60;
    // 75.25 s gives 7525 % 100 = 25, so the text reads 01:15.25.
    hundredths = static_cast<int32_t>(seconds * 100.0) % 100;
}

std::string format(const char* sign, double seconds, bool hundredths) {
    int32_t minutes = 0, secs = 0, hs = 0;
    split(seconds, minutes, secs, hs);
    char text[32];
    if (hundredths)
        std::snprintf(text, sizeof text, "%s%02i:%02i.%02i", sign, minutes, secs, hs);
    else
        std::snprintf(text, sizeof text, "%s%02i:%02i", sign, minutes, secs);
    return text;
}

} // namespace

std::string remainingTime(double seconds, bool hundredths) {
    return format("-", seconds, hundredths);
}

std::string elapsedTime(double seconds, bool hundredths) {
    return format("", seconds, hundredths);
}

int32_t tempoValue(double ratio) {
    double v = (ratio - 1.0) * 1000.0;
    if (!std::isfinite(v)) return 0;
    if (v > 1.0e6) v = 1.0e6;
    if (v < -1.0e6) v = -1.0e6;
    // Truncates towards zero: a ratio of 1.0625 gives 62 and 0.9375 gives -62.
    return static_cast<int32_t>(v);
}

std::string tempoText(int32_t value) {
    char text[32];
    if (value >= -99 && value <= 99)
        std::snprintf(text, sizeof text, "%+3.1f%%", value * 0.1);
    else
        std::snprintf(text, sizeof text, "%+i%%", value / 10);
    return text;
}

float needleFraction(int32_t setting) {
    // A stored value outside 0 .. 100 (a negative one included) would put the needle outside the wave.
    const auto n = static_cast<uint32_t>(setting);
    // Setting 50 gives 0.5; -1 wraps to a huge unsigned number, is cut to 100 and gives 0.9.
    return static_cast<float>((n > 100u ? 100u : n) * 0.008 + 0.1);
}

int32_t needleSetting(float fraction) {
    // Inverts needleFraction, the 0.5 rounding to the nearest setting: 0.5 gives 50.49 and so 50.
    // A result below 0 or NaN becomes 100, like a negative setting there.
    const double n = (fraction - 0.1) * 124.99999 + 0.5;
    if (!(n >= 0.0) || n > 100.0) return 100;
    return static_cast<int32_t>(n);
}

int32_t overviewNeedle(int32_t width, int32_t seekValue) {
    if (seekValue < 0) seekValue = 0;
    if (seekValue > 4096) seekValue = 4096;
    // The needle stays within 7 .. width - 6: at width 513, seek value 2048 gives 500 * 2048 /
    // 4096 + 7 = 257.
    return static_cast<int32_t>((int64_t{width - 13} * seekValue) / 4096 + 7);
}

bool endWarning(bool hasTrack, double remaining, double endSeconds, uint32_t blinkCounter) {
    if (!hasTrack) return false;
    return (remaining < endSeconds && (blinkCounter & 8u) != 0) || remaining < 0.01;
}

int32_t scratchStep(int32_t dx, uint32_t transmission, bool shift) {
    if (shift) return dx;
    switch (transmission) {
    case 1:
        return dx * 2;
    case 2:
        return dx * 30;
    default:
        return dx;
    }
}

} // namespace deckTexts
