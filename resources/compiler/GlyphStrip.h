#pragma once
// Glyph strips: the 256 characters of the program's 8-bit set side by side, under a marker row that holds one
// non-zero pixel at the first column of every glyph and zero elsewhere, which is how the program's bitmap
// fonts find their glyphs. Rasterised with FreeType, hinted, grey anti-aliasing in the alpha channel of one
// colour (or that colour over a 1-pixel outline of a second one). Undefined codes are empty cells as wide as
// the space. One thread.

#include "resources/compiler/Image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

struct StripStyle {
    FT_Face face = nullptr;
    double pixelSize = 10;
    uint32_t colour = 0xFFFFFFFF;
    bool lightHinting = false; // FreeType's light auto-hinter instead of the font's own hints
    uint32_t outline = 0;      // a 1-pixel ring around each glyph in this colour (0: none); rows grow by 2
                               // to hold it, cells only where the glyph's bearings leave no room
};

struct GlyphStrip {
    Image image;
    std::vector<uint32_t> cellX;     // first column of each code's cell
    std::vector<uint32_t> cellWidth; // its width
    std::vector<int> widened;        // codes whose ink is wider than their advance (their cells grew)
};

// False, with error set, when FreeType fails or the face lacks a character of the set.
bool renderGlyphStrip(const StripStyle& style, GlyphStrip& strip, std::string& error);

// The glyph cells as the program's bitmap font reads them from a marker row: empty unless the top row holds
// exactly 256 non-zero pixels. For checks and previews.
bool readMarkerRow(const Image& strip, std::vector<uint32_t>& cellX, std::vector<uint32_t>& cellWidth);
