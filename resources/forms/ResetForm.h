#pragma once
// Form 1, the browser's "Reset" question (1-reset.form): the switches its dialog listens to.

#include "resources/integrity/ControlLookup.h"

namespace resetForm {

inline constexpr int32_t id = 1;
inline constexpr int32_t resetPlayMarkers = 4;
inline constexpr int32_t clearPlaylist = 5;
inline constexpr int32_t cancel = 7;

inline constexpr ControlLookup lookups[] = {
    {id, resetPlayMarkers, "Switch"},
    {id, clearPlaylist, "Switch"},
    {id, cancel, "Switch"},
};

} // namespace resetForm
