#pragma once
// A font drawn from a glyph strip: a 32-bit picture holding the 256 characters of Windows-1252 side by
// side. When the strip's top row carries exactly 256 non-zero pixels they mark the first column of each
// glyph (marker mode: a glyph reaches up to the next marker, the last one to the end of the row, and the
// marker row is not drawn); otherwise every glyph is strip width / 256 pixels wide (fixed mode).
//
// Texts are UTF-8: each character is drawn as the glyph of its Windows-1252 code, and a character the set
// lacks, or a malformed byte, as '?'. Drawing copies one rectangle per glyph and allocates nothing.
//
// The strip is not owned: the text style holds it through the picture manager and rebuilds the font when it
// changes. GUI thread only.

#include "xgl/src/Font.h"

#include <array>
#include <cstdint>

class BitmapFont : public Font {
public:
    static constexpr int32_t glyphCount = 256;

    BitmapFont() = default;

    // Fills the glyph tables from strip (null: an empty font). True.
    bool build(const Picture* strip);

    void draw(Picture& destination, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY, int32_t width,
              int32_t height, std::string_view text, bool repeat) const override;
    int32_t measure(std::string_view text, int32_t maxChars) const override;
    int32_t fit(std::string_view text, int32_t width) const override;
    // 0 without a strip; the strip's height less the marker row in marker mode; the strip's height in fixed
    // mode.
    int32_t height() const override;

    bool isFixedWidth() const { return fixedWidth_; }
    int32_t glyphX(uint8_t code) const { return glyphX_[code]; }
    int32_t glyphWidth(uint8_t code) const { return glyphWidth_[code]; }
    const Picture* strip() const { return strip_; }

private:
    // The width of one pass over the text (to its end or NUL).
    int64_t passWidth(std::string_view text) const;

    std::array<int32_t, glyphCount> glyphX_{};
    std::array<int32_t, glyphCount> glyphWidth_{};
    const Picture* strip_ = nullptr;
    bool fixedWidth_ = true;
};
