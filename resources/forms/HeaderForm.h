#pragma once
// Form 25, the header of the main window (25-header.form): the switches its panel listens to.

#include "resources/integrity/ControlLookup.h"

namespace headerForm {

inline constexpr int32_t id = 25;
inline constexpr int32_t logo = 1; // the About box, first page
inline constexpr int32_t fullscreen = 10;
inline constexpr int32_t minimise = 11;
inline constexpr int32_t aboutSecondPage = 12;
inline constexpr int32_t quit = 13;
inline constexpr int32_t preferences = 14;

inline constexpr ControlLookup lookups[] = {
    {id, logo, "Switch"},     {id, fullscreen, "Switch"},
    {id, minimise, "Switch"}, {id, aboutSecondPage, "Switch"},
    {id, quit, "Switch"},     {id, preferences, "Switch"},
};

} // namespace headerForm
