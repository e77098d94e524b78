/*
 * Turns a strip picture into two tables, the first column and the width of each glyph, and lays
 * text out from them. build has to run first, and again whenever the strip changes, because
 * drawing combines these tables with the strip's pixels. Drawing, measuring and fitting read text
 * through nextCode, which yields one code per character and 0 at the end, so a text stops at its
 * first NUL. Positions are summed in 64 bits and narrowed only when they are handed on.
 */
#include "xgl/src/BitmapFont.h"

#include "xgl/src/Clamp32.h"

#include "uia/src/Picture.h"

#include "platform/video/Windows1252.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The glyph code of the character at position (moving past it); 0 at the end of the text or at a NUL.
uint8_t nextCode(std::string_view text, size_t& position) {
    if (position >= text.size()) return 0;
    return static_cast<uint8_t>(platform::nextWindows1252(text, position));
}

} // namespace

bool BitmapFont::build(const Picture* strip) {
    glyphX_.fill(0);
    glyphWidth_.fill(0);
    strip_ = strip;
    fixedWidth_ = true;
    if (!strip || !strip->pixels()) return true;
    // Capped so that the cast cannot turn a huge width negative.
    const int32_t width = static_cast<int32_t>(std::min<uint32_t>(strip->width(), INT32_MAX));
    const uint32_t* row = strip->pixels();
    // A pixel counts as a marker when any of its 32 bits is set, alpha included.
    const auto markers = std::count_if(row, row + width, [](uint32_t pixel) { return pixel != 0; });
    if (markers == glyphCount) {
        fixedWidth_ = false;
        int32_t column = 0;
        for (int32_t g = 0; g < glyphCount && column < width; ++g) {
            int32_t glyphWidth = 1;
            while (column + glyphWidth < width && row[column + glyphWidth] == 0)
                ++glyphWidth;
            glyphX_[g] = column;
            glyphWidth_[g] = glyphWidth;
            column += glyphWidth;
        }
        return true;
    }
    // The division rounds down: a strip 2050 wide gives glyphs of 8 columns and leaves the last 2
    // unused; below 256 every width is 0.
    const int32_t glyphWidth = width / glyphCount;
    for (int32_t g = 0; g < glyphCount; ++g) {
        glyphX_[g] = g * glyphWidth;
        glyphWidth_[g] = glyphWidth;
    }
    return true;
}

int32_t BitmapFont::height() const {
    if (!strip_) return 0;
    const int32_t stripHeight = static_cast<int32_t>(std::min<uint32_t>(strip_->height(), INT32_MAX));
    return fixedWidth_ ? stripHeight : std::max(0, stripHeight - 1);
}

int64_t BitmapFont::passWidth(std::string_view text) const {
    int64_t sum = 0;
    size_t position = 0;
    for (uint8_t code = nextCode(text, position); code != 0; code = nextCode(text, position))
        sum += glyphWidth_[code];
    return sum;
}

void BitmapFont::draw(Picture& destination, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY,
                      int32_t width, int32_t height, std::string_view text, bool repeat) const {
    if (!strip_ || !strip_->pixels()) return;
    const int64_t lineRows = int64_t{this->height()} - std::abs(int64_t{scrollY});
    const int32_t rows = static_cast<int32_t>(std::min<int64_t>(height, lineRows));
    if (rows <= 0) return;
    const int32_t firstRow = (fixedWidth_ ? 0 : 1) + (scrollY < 0 ? -scrollY : 0);
    const int32_t row = scrollY >= 0 ? clamp32(int64_t{y} + scrollY) : y;

    // Nothing right of the clip can show, so the walk ends there even for a huge box.
    int64_t limit = width;
    if (destination.isClipping()) limit = std::min<int64_t>(limit, int64_t{destination.clipRect().right} - x);
    int64_t pen = scrollX;
    if (pen >= limit) return;
    if (repeat && pen < 0) {
        // Whole passes that end left of the box draw nothing: skip them without walking them.
        const int64_t pass = passWidth(text);
        // With pen -250 and a pass of 100 this adds 200, leaving -50; a pass of 0 must not reach
        // the division.
        if (pass > 0) pen += (-pen) / pass * pass;
    }

    size_t position = 0;
    int64_t passStart = pen;
    while (pen < limit) {
        const uint8_t code = nextCode(text, position);
        if (code == 0) {
            // A pass that advanced the pen by nothing would repeat for ever.
            if (!repeat || pen == passStart) break;
            position = 0;
            passStart = pen;
            continue;
        }
        const int32_t glyph = glyphWidth_[code];
        if (pen >= 0) {
            const int32_t columns = static_cast<int32_t>(std::min<int64_t>(glyph, int64_t{width} - pen));
            destination.copyArea(clamp32(x + pen), row, columns, rows, *strip_, glyphX_[code], firstRow);
        } else if (pen + glyph > 0) {
            // Cut at the left edge: with pen -3 and a glyph 8 wide, its last 5 columns land at x,
            // read from 3 columns into the glyph.
            const int32_t columns = static_cast<int32_t>(std::min<int64_t>(pen + glyph, width));
            destination.copyArea(x, row, columns, rows, *strip_, clamp32(glyphX_[code] - pen), firstRow);
        }
        pen += glyph;
    }
}

int32_t BitmapFont::measure(std::string_view text, int32_t maxChars) const {
    // A negative maxChars becomes a huge unsigned count, so the whole text is measured.
    const uint32_t count = static_cast<uint32_t>(maxChars);
    int64_t sum = 0;
    size_t position = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t code = nextCode(text, position);
        if (code == 0) break;
        sum += glyphWidth_[code];
    }
    return clamp32(sum);
}

int32_t BitmapFont::fit(std::string_view text, int32_t width) const {
    if (width <= 0) return 0;
    int64_t before = 0;
    int32_t count = 0;
    size_t position = 0;
    for (uint8_t code = nextCode(text, position); code != 0; code = nextCode(text, position)) {
        const int64_t after = before + glyphWidth_[code];
        // The character that crosses width counts when its end is nearer than its start: from 20
        // to 30, a width of 26 includes it, 25 does not.
        if (after > width) return count + (after - width < width - before ? 1 : 0);
        before = after;
        ++count;
    }
    return count;
}
