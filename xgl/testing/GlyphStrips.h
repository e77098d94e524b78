#pragma once
// Glyph strips made by program, as text styles take them (a 32-bit picture: the marker row on top, then the
// 256 glyphs side by side in Windows-1252 order). Test strips fill each glyph with a colour of its own, so
// that a drawing shows which glyph landed where; the pixel-font strip draws readable text from a small
// built-in 5 x 7 font, for fixtures and previews before the program's own strips exist. Pure functions.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class Picture;

// The pixel test strips carry at column and row of glyph code: opaque, red the code, green the row below the
// marker row, blue the column within the glyph.
uint32_t codedGlyphPixel(uint8_t code, int32_t row, int32_t column);

struct GlyphPixel {
    int32_t code = -1; // -1: not a glyph pixel (not opaque)
    int32_t row = 0;
    int32_t column = 0;
};
GlyphPixel decodeGlyphPixel(uint32_t pixel);

// A marker strip: glyph n is widths[n] columns wide (at least 1), rows tall below the marker row, every
// pixel telling its code, row and column (codedGlyphPixel). The picture is opaque.
std::unique_ptr<Picture> makeCodedStrip(const std::array<int32_t, 256>& widths, int32_t rows);
// The same with every glyph width wide.
std::unique_ptr<Picture> makeCodedStrip(int32_t width, int32_t rows);

// A proportional strip drawn from the built-in pixel font: ink on cell (cell 0: transparent). Letters of
// Latin-1 show their base letter with a mark above it; codes the font lacks show a hollow box. The picture's
// transparent property is set when cell is not opaque.
std::unique_ptr<Picture> makePixelFontStrip(uint32_t ink, uint32_t cell);
