#pragma once
// Form 11, the BPM edit dialog (11-bpm-edit.form): the controls its code looks up.

#include "resources/integrity/ControlLookup.h"

namespace bpmEditForm {

inline constexpr int32_t id = 11;
inline constexpr int32_t ok = 1;
inline constexpr int32_t cancel = 2;
inline constexpr int32_t tap = 3;
inline constexpr int32_t roundBpm = 10;
inline constexpr int32_t lock = 11;
inline constexpr int32_t reset = 12;
inline constexpr int32_t tapValue = 14; // Label: "---", "Range" or the tap deviation
inline constexpr int32_t check = 17;
inline constexpr int32_t plus = 18;
inline constexpr int32_t tapMode = 22; // Label: "Mode" or "Error"
inline constexpr int32_t minus = 25;
inline constexpr int32_t tapOkLamp = 26;
inline constexpr int32_t tapErrorLamp = 27;
inline constexpr int32_t bpm = 29;     // ValueEdit 0..210
inline constexpr int32_t quality = 30; // ValueEdit 0..100 percent

// The range switches by range index: 0 unlimited, then the ranges of centre 62.5 to 167.5.
inline constexpr int32_t rangeSwitches[10] = {9, 4, 5, 6, 28, 7, 8, 31, 32, 33};

inline constexpr ControlLookup lookups[] = {
    {id, ok, "Switch"},
    {id, cancel, "Switch"},
    {id, tap, "Switch"},
    {id, roundBpm, "Switch"},
    {id, lock, "Switch"},
    {id, reset, "Switch"},
    {id, tapValue, "Label"},
    {id, check, "Switch"},
    {id, plus, "Switch"},
    {id, tapMode, "Label"},
    {id, minus, "Switch"},
    {id, tapOkLamp, "Switch", 2},
    {id, tapErrorLamp, "Switch", 2},
    {id, bpm, "ValueEdit"},
    {id, quality, "ValueEdit"},
    {id, 9, "Switch"},
    {id, 4, "Switch"},
    {id, 5, "Switch"},
    {id, 6, "Switch"},
    {id, 28, "Switch"},
    {id, 7, "Switch"},
    {id, 8, "Switch"},
    {id, 31, "Switch"},
    {id, 32, "Switch"},
    {id, 33, "Switch"},
};

} // namespace bpmEditForm
