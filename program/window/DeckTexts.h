#pragma once
// The texts and small numbers a deck panel shows, as pure functions of the deck's state, so that every
// format can be checked without a panel: times, the tempo, the needle setting and the overview's needle.
// Every conversion to an integer truncates, as the panel's refresh does.

#include <cstdint>
#include <string>

namespace deckTexts {

// The remaining time: "-MM:SS", or "-MM:SS.hh" with hundredths; r below 0 counts as 0.
std::string remainingTime(double seconds, bool hundredths);
// The elapsed time: "MM:SS" or "MM:SS.hh".
std::string elapsedTime(double seconds, bool hundredths);
// What the remaining time shows while the deck loads.
inline constexpr const char* loadingTime = " --:--.--";

// The tempo value shown: trunc((ratio - 1) x 1000), in tenths of a percent.
int32_t tempoValue(double ratio);
// "+5.2%" while |v| is at most 99 tenths, else whole percent "+12%".
std::string tempoText(int32_t value);

// The needle's place in the zoomed wave as a fraction of its width, from the setting 0 .. 100 (read as
// unsigned, so a negative stored value is treated as too large); kept within 0.1 .. 0.9.
float needleFraction(int32_t setting);
// The setting back from a fraction: 0 .. 100.
int32_t needleSetting(float fraction);

// The overview's needle column for a seek value 0 .. 4096 over a display of the given width.
int32_t overviewNeedle(int32_t width, int32_t seekValue);

// Whether the end warning shows: a loaded track with less than endSeconds left while bit 3 of the blink
// counter is set, or less than 0.01 s left at any time.
bool endWarning(bool hasTrack, double remaining, double endSeconds, uint32_t blinkCounter);

// The scratch step of a mouse move of dx pixels by the "ScratchMouseTransmission" setting (0: x1, 1: x2,
// 2: x30; anything else x1); Shift always x1.
int32_t scratchStep(int32_t dx, uint32_t transmission, bool shift);

} // namespace deckTexts
