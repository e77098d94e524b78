#pragma once
// Form 31, the progress dialog of long jobs (31-progress.form): the controls its job looks up.

#include "resources/integrity/ControlLookup.h"

namespace progressForm {

inline constexpr int32_t id = 31;
inline constexpr int32_t text = 1;    // Label: what the job is doing
inline constexpr int32_t bar = 10000; // LevelMonitor: the progress, 255 frames
inline constexpr int32_t cancel = 4;  // Switch "Cancel"

inline constexpr ControlLookup lookups[] = {
    {id, text, "Label"},
    {id, bar, "LevelMonitor", 255},
    {id, cancel, "Switch"},
};

} // namespace progressForm
