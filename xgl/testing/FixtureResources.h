#pragma once
// A stand-in for the program's resources while its own maps, styles and pictures are being made: the picture
// map PM 1 and font map FM 1, the twelve text styles the program names (FNT 1 to 8, 28, 86, 140, 156, with
// the picture ids and colours the program gives them) whose glyph strips are drawn from the built-in pixel
// font, and a few sample pictures. Tests build their forms on it, and the form renderer falls back to it for
// whatever the program's table lacks.

#include "xgl/testing/ResourceTable.h"

#include <cstdint>

namespace fixture {

// Sample pictures: a panel frame with 4-pixel borders kept on all sides (tiled backgrounds), and a lamp of
// two frames stacked vertically (off, on).
constexpr int32_t panelPicture = 901;
constexpr int32_t lampPicture = 902;
constexpr uint32_t panelColour = 0xFF2B4544;
constexpr uint32_t lineColour = 0xFF516861;

} // namespace fixture

// Adds the fixture resources to table (replacing resources of the same type and id).
void addFixtureResources(ResourceTable& table);
