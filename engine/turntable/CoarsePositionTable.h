#pragma once
// The coarse position codes of a timecode record's channel 1: every 12-bit value whose binary form (most
// significant digit first) does not contain the frame marker "1110" names a coarse index, in ascending order.
// Constant tables, built on first use; safe to read from any thread afterwards.

#include <array>
#include <cstdint>

constexpr int kCoarseCodeCount = 2031;

// Entry v: the coarse index of the 12-bit code v, or -1 when v contains "1110".
const std::array<int32_t, 4096>& coarsePositionTable();

// The 12-bit code of a coarse index (the inverse of the table), or -1 outside 0..2030.
int32_t coarseCodeForIndex(int32_t index);
