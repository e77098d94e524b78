#pragma once
// What the main window looks up in the forms it lays out: the header (25), the deck panels (30, twice) and
// the browser (17), whose control 5 is the handle that resizes the window.

#include "resources/integrity/ControlLookup.h"

namespace mainWindowForms {

inline constexpr int32_t header = 25;
inline constexpr int32_t deck = 30;
inline constexpr int32_t browser = 17;
inline constexpr int32_t resizeHandle = 5; // Selvane.ResizeArea of the browser form

inline constexpr ControlLookup lookups[] = {
    {browser, resizeHandle, "Selvane.ResizeArea"},
};

} // namespace mainWindowForms
