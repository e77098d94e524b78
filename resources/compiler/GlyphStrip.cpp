/*
 * Draws the 256 characters of an 8-bit set into one image and finds their cells again from its
 * marker row. renderGlyphStrip first loads every glyph, to learn the common baseline and the
 * height, then lays out the cells from left to right, and only then draws, since the image size
 * depends on all glyphs. readMarkerRow goes the other way and recovers cell starts and widths from
 * the top row alone. The face's size is set once at the start and holds for every loadGlyph call
 * after it.
 */
#include "resources/compiler/GlyphStrip.h"

#include "resources/compiler/Windows1252.h"

#include <algorithm>
#include <cmath>

namespace {

// One rendered character, with its coverage as width times rows bytes without padding, 0 for no
// ink and 255 for full ink.
struct Glyph {
    int advance = 0;
    int left = 0; // bitmap left bearing
    int top = 0;  // rows above the baseline
    uint32_t width = 0;
    uint32_t rows = 0;
    std::vector<unsigned char> coverage;
};

bool loadGlyph(FT_Face face, uint32_t character, bool light, Glyph& glyph, std::string& error) {
    const FT_UInt index = FT_Get_Char_Index(face, character);
    // Index 0 is the font's missing-glyph shape; without this test it would be drawn in place of
    // the character.
    if (index == 0) {
        error = "the face has no glyph for U+" + std::to_string(character);
        return false;
    }
    const FT_Int32 flags = FT_LOAD_DEFAULT | (light ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, index, flags) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        error = "FreeType cannot render U+" + std::to_string(character);
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The advance is in 64ths of a pixel and is rounded to the nearest whole one: 422 gives (422 +
    // 32) >> 6 = 7.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = bitmap.width;
    glyph.rows = bitmap.rows;
    // The bitmap belongs to the face's glyph slot, which the next load overwrites, so the coverage
    // is copied. Source rows are pitch bytes apart, which can be more than width.
    glyph.coverage.assign(size_t{bitmap.width} * bitmap.rows, 0);
    for (uint32_t y = 0; y < bitmap.rows; ++y)
        for (uint32_t x = 0; x < bitmap.width; ++x)
            glyph.coverage[size_t{y} * bitmap.width + x] = bitmap.buffer[y * bitmap.pitch + x];
    return true;
}

} // namespace

bool renderGlyphStrip(const StripStyle& style, GlyphStrip& strip, std::string& error) {
    // The size is given in 64ths of a point, and at 72 dpi a point is a pixel, so a pixelSize of
    // 10 is passed as 640. A width of 0 means the same as the height.
    if (!style.face ||
        FT_Set_Char_Size(style.face, 0, static_cast<FT_F26Dot6>(std::lround(style.pixelSize * 64)), 72, 72) !=
            0) {
        error = "no face, or FreeType refuses the size";
        return false;
    }
    std::vector<Glyph> glyphs(256);
    Glyph space;
    if (!loadGlyph(style.face, ' ', style.lightHinting, space, error)) return false;
    int ascent = 0;
    int descent = 0;
    for (int code = 0; code < 256; ++code) {
        const uint32_t character = windows1252Character(static_cast<unsigned char>(code));
        // A code without a character gets the space's advance and no ink, so it still has a cell
        // and the strip keeps 256 of them.
        if (character == 0) {
            glyphs[code].advance = space.advance;
            continue;
        }
        if (!loadGlyph(style.face, character, style.lightHinting, glyphs[code], error)) return false;
        if (glyphs[code].rows == 0) continue;
        // Ascent and descent are the largest extents above and below the baseline over all glyphs.
        // A glyph with top 8 and 10 rows needs 2 rows below it.
        ascent = std::max(ascent, glyphs[code].top);
        descent = std::max(descent, static_cast<int>(glyphs[code].rows) - glyphs[code].top);
    }

    // The outline needs a pixel on every side of the ink.
    const int pad = style.outline != 0 ? 1 : 0;
    // The caller's strip is first touched here, so a glyph that fails to load leaves it as it was.
    strip = GlyphStrip{};
    strip.cellX.resize(256);
    strip.cellWidth.resize(256);
    uint32_t width = 0;
    for (int code = 0; code < 256; ++code) {
        const Glyph& g = glyphs[code];
        // An outline needs a pixel beside the ink on either side: the glyph's own bearings give most of it,
        // one more pixel each glyph the rest (as one for all, so that digits stay of one width).
        const uint32_t cell = std::max<uint32_t>(
            {1u, static_cast<uint32_t>(std::max(g.advance, 0)) + pad, g.width + 2 * pad});
        if (g.width > static_cast<uint32_t>(std::max(g.advance, 0))) strip.widened.push_back(code);
        strip.cellX[code] = width;
        strip.cellWidth[code] = cell;
        width += cell;
    }

    const uint32_t rows = static_cast<uint32_t>(ascent + descent + 2 * pad);
    strip.image = Image(width, rows + 1, 0);
    const uint32_t rgb = style.colour & 0x00FFFFFF;
    const uint32_t colourAlpha = style.colour >> 24;
    // Each cell's coverage first; the outline is that coverage grown by one pixel, under the glyph.
    std::vector<uint32_t> cover;
    for (int code = 0; code < 256; ++code) {
        const Glyph& g = glyphs[code];
        const uint32_t cellX = strip.cellX[code];
        const uint32_t cellWidth = strip.cellWidth[code];
        // Forced opaque, so the marker is non-zero even for black or for a colour with alpha 0.
        strip.image.at(cellX, 0) = 0xFF000000u | rgb;
        cover.assign(size_t{cellWidth} * rows, 0);
        // The ink stays inside its cell: glyphs that lean out of their advance are moved in, not cut.
        const int x0 = std::clamp(g.left, pad, static_cast<int>(cellWidth) - pad - static_cast<int>(g.width));
        for (uint32_t y = 0; y < g.rows; ++y) {
            // Puts every glyph on the common baseline: with pad 1, ascent 9 and top 7, the ink
            // starts at row 3.
            const int row = pad + ascent - g.top + static_cast<int>(y);
            if (row < 0 || row >= static_cast<int>(rows)) continue;
            for (uint32_t x = 0; x < g.width; ++x)
                cover[size_t(row) * cellWidth + uint32_t(x0) + x] = g.coverage[size_t{y} * g.width + x];
        }
        for (uint32_t row = 0; row < rows; ++row)
            for (uint32_t x = 0; x < cellWidth; ++x) {
                const uint32_t coverage = cover[size_t{row} * cellWidth + x];
                // The ring is the strongest coverage among the pixel and its eight neighbours. It
                // looks only inside the cell, so no outline spills into the next glyph.
                uint32_t ring = 0;
                if (pad)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int yy = int(row) + dy;
                            const int xx = int(x) + dx;
                            if (yy >= 0 && xx >= 0 && yy < int(rows) && xx < int(cellWidth))
                                ring = std::max(ring, cover[size_t(yy) * cellWidth + size_t(xx)]);
                        }
                if (coverage == 0 && ring == 0) continue;
                uint32_t pixel = 0;
                if (!pad) {
                    pixel = ((coverage * colourAlpha + 127) / 255) << 24 | rgb;
                } else {
                    // The glyph over its outline, both opaque where fully covered.
                    const double c = coverage / 255.0;
                    const double o = ring / 255.0;
                    // Never 0 here, since pixels without coverage and ring were skipped, so mix
                    // can divide by it. The division keeps the colours unpremultiplied. The
                    // outline gives only its colour bytes; the alpha is scaled by that of
                    // style.colour.
                    const double a = c + o * (1.0 - c);
                    auto mix = [&](int shift) {
                        const double top = ((style.colour >> shift) & 0xFF) * c;
                        const double under = ((style.outline >> shift) & 0xFF) * o * (1.0 - c);
                        return static_cast<uint32_t>(std::lround((top + under) / a)) << shift;
                    };
                    pixel = static_cast<uint32_t>(std::lround(a * colourAlpha)) << 24 | mix(16) | mix(8) | mix(0);
                }
                strip.image.at(cellX + x, 1 + row) = pixel;
            }
    }
    return true;
}

bool readMarkerRow(const Image& strip, std::vector<uint32_t>& cellX, std::vector<uint32_t>& cellWidth) {
    cellX.clear();
    cellWidth.clear();
    if (strip.empty()) return false;
    for (uint32_t x = 0; x < strip.width; ++x)
        if (strip.at(x, 0) != 0) cellX.push_back(x);
    // Ink in the top row or a lost marker changes the count and is refused. Both lists are empty
    // on failure.
    if (cellX.size() != 256 || cellX[0] != 0) {
        cellX.clear();
        return false;
    }
    // A cell ends where the next begins, the last at the strip's edge: starts 0, 8 and 15 give
    // widths 8 and 7 for the first two.
    for (size_t i = 0; i < 256; ++i)
        cellWidth.push_back((i + 1 < 256 ? cellX[i + 1] : strip.width) - cellX[i]);
    return true;
}
