#pragma once
// What the tree and list tests draw with: a text style whose glyph strip tells code, row and column in
// every pixel (6 pixels a glyph, 8 rows), and two multi-frame icon pictures whose frames are filled with a
// colour of their own, so that a drawing shows which frame landed where.

#include "xgl/testing/ResourceTable.h"

#include <cstdint>

class PictureManager;

namespace items {

constexpr int32_t codedStyle = 950; // FNT and its glyph strip PICTURE
constexpr int32_t glyphWidth = 6;
constexpr int32_t glyphRows = 8;
constexpr uint32_t fillColour = 0xFF00C000; // the style's highlight fill (no selection strip)
constexpr int32_t iconPicture = 951;        // 8 frames of 16 x 16
constexpr int32_t iconSize = 16;
constexpr int32_t iconFrames = 8;
constexpr int32_t markerPicture = 952; // 4 frames of 10 x 12
constexpr int32_t markerWidth = 10;
constexpr int32_t markerHeight = 12;
constexpr int32_t markerFrames = 4;

// The opaque colour that fills frame n of the icon or marker picture.
uint32_t frameColour(int32_t picture, int32_t frame);

} // namespace items

// Adds the style and pictures to table (the provider must be opened afterwards).
void addItemResources(ResourceTable& table);
// Gives the pictures their frame counts in a provider's picture manager.
void describeItemPictures(PictureManager& pictures);
