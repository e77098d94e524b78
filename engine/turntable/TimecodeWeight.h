#pragma once
// The pickup's response curve: a timecode record's amplitude grows with the platter speed, and the decoder
// multiplies measured amplitudes by the weight W(rate) to bring them back to a common scale.
// The table is built on first use (the decoder's constructor touches it) and is read-only afterwards, so the
// real-time thread only ever reads it.

#include <array>

constexpr int kTimecodeWeightEntries = 501;

// W(r) computed directly, r = 1.0 at nominal speed; 0.0 for a rate of 0 (no carrier).
double timecodeWeight(double rate);

// 2.0 in entries 0 to 4, W(i * 0.01) in entry i from 5 to 500.
const std::array<float, kTimecodeWeightEntries>& timecodeWeightTable();

// The table entry for |rate|; 1.0 at 5x nominal and beyond.
float timecodeWeightLookup(float rate);

// The same lookup in the table itself, for a caller that keeps the table's address.
inline float timecodeWeightIn(const std::array<float, kTimecodeWeightEntries>& table, float rate) {
    const float magnitude = rate < 0.0f ? -rate : rate;
    if (!(magnitude < 5.0f)) return 1.0f; // NaN lands here too
    return table[static_cast<int>(magnitude * 100.0f)];
}
