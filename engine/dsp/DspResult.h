#pragma once
// Result codes shared by every DSP building block of the engine. Operations that answer a count use -1
// where they cannot answer instead.

#include <cstdint>

using DspResult = int32_t;

constexpr DspResult DSP_OK = 0;
constexpr DspResult DSP_NO_MEMORY = 1000001;
constexpr DspResult DSP_ALREADY_ALLOCATED = 5000002;
constexpr DspResult DSP_PARAM_OUT_OF_RANGE = 5000003;
