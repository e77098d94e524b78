#pragma once
// Form 21, the timecode monitor (21-caldrix-monitor.form): the list of the decoders' figures and the two
// switches its dialog listens to.

#include "resources/integrity/ControlLookup.h"

namespace caldrixMonitorForm {

inline constexpr int32_t id = 21;
inline constexpr int32_t figures = 1;
inline constexpr int32_t background = 2;
inline constexpr int32_t ok = 3;
inline constexpr int32_t reset = 11;

inline constexpr ControlLookup lookups[] = {
    {id, figures, "List"},
    {id, background, "Label"},
    {id, ok, "Switch"},
    {id, reset, "Switch"},
};

} // namespace caldrixMonitorForm
