/*
 * Fills a resource table with generated glyph strips, two drawn pictures and the records that
 * describe them. Each picture goes into the table and gets its entry in a local PictureManager,
 * whose map is written out once the entries are set. The font map lists the style ids, and each
 * style then gets a record of its own, whose glyph number is the id of one of the strips.
 */
#include "xgl/testing/FixtureResources.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/GlyphStrips.h"

#include "xgl/src/PictureManager.h"
#include "xgl/src/ResourceCache.h"

#include "uia/src/Picture.h"

#include <algorithm>
#include <vector>

namespace {

struct StyleRecord {
    int32_t id;
    int32_t glyph;
    int32_t selection;
    uint32_t fill;
    uint32_t caret;
};

// The program's text styles: picture ids and colours as the program gives them.
constexpr StyleRecord styles[] = {
    {1, 160, 0, 0xFFFFFFFF, 0xFF000000},   {2, 25, 0, 0xFF000000, 0xFFFFFFFF},
    {3, 27, 40, 0xFFFF0000, 0xFFB5F7FF},   {4, 20, 25, 0x00FFFFFF, 0xFF000000},
    {5, 5, 0, 0xFFFFFFFF, 0xFF000000},     {6, 99, 0, 0xFFFFFFFF, 0xFF000000},
    {7, 27, 0, 0x80B5F7FF, 0xFFB5F7FF},    {8, 58, 0, 0xFFFFFFFF, 0xFF000000},
    {28, 33, 0, 0x80B5F7FF, 0xFFB5F7FF},   {86, 57, 0, 0x95FFFFFF, 0xFFFFFFFF},
    {140, 140, 0, 0xFFFFFFFF, 0xFF000000}, {156, 20, 0, 0x80000000, 0xFF000000},
};

struct StripRecord {
    int32_t id;
    uint32_t ink;
    uint32_t cell;
};

constexpr uint32_t cream = 0xFFF2EEDC;
constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t nearBlack = 0xFF141414;
constexpr uint32_t gold = 0xFFDAC981;
constexpr uint32_t tealLight = 0xFF81BDB7;
constexpr uint32_t mint = 0xFFD4E7E0;

// Glyph strips: light ink for the dark panels, near-black for dialogs; 40 is the highlight strip of
// style 3 and carries its own red cells.
constexpr StripRecord strips[] = {
    {160, white, 0},    {25, nearBlack, 0}, {27, cream, 0}, {40, cream, 0xFFC02000},
    {20, mint, 0},      {5, cream, 0},      {99, gold, 0},  {58, white, 0},
    {33, tealLight, 0}, {57, cream, 0},     {140, gold, 0},
};

// The order of the words is the record's layout. Style 3 gives 1, 0, 1, 27, 1, 40, 1, 0 and then
// its fill and caret colours, 40 bytes in all.
std::vector<uint8_t> styleBytes(const StyleRecord& style) {
    return recordBytes([&](BinaryStream& s) {
        s.writeInt32(1);
        s.writeInt32(0);
        s.writeInt32(1);
        s.writeInt32(style.glyph);
        s.writeInt32(1);
        s.writeInt32(style.selection);
        s.writeInt32(1);
        s.writeInt32(0);
        s.writeUInt32(style.fill);
        s.writeUInt32(style.caret);
        return s.isGood();
    });
}

// Stores the colour as it is, alpha included, without blending. Nothing is clipped, so the
// rectangle must lie inside the picture.
void storeRect(Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    for (int32_t row = y; row < y + height; ++row)
        std::fill_n(picture.pixels() + size_t(row) * picture.width() + x, width, colour);
}

std::unique_ptr<Picture> panelPicture() {
    auto picture = std::make_unique<Picture>();
    picture->setSize(24, 24, true);
    // Nested squares: a 1-pixel line, a 3-pixel dark ring and a 16 x 16 middle. Line and ring
    // together make the 4-pixel border that the map entry declares.
    storeRect(*picture, 0, 0, 24, 24, fixture::lineColour);
    storeRect(*picture, 1, 1, 22, 22, 0xFF1E2A2A);
    storeRect(*picture, 4, 4, 16, 16, fixture::panelColour);
    return picture;
}

std::unique_ptr<Picture> lampPicture() {
    auto picture = std::make_unique<Picture>();
    picture->setSize(12, 24, true);
    // The squares cover 8 x 8 of each 12 x 12 frame, so the gaps around them must be cleared to
    // transparent first.
    std::fill_n(picture->pixels(), 12 * 24, 0u);
    storeRect(*picture, 2, 2, 8, 8, 0x40E63200);
    // The same red in both frames, at y 2 and at 12 + 2: a quarter opaque for off, opaque for on.
    storeRect(*picture, 2, 14, 8, 8, 0xFFE63200);
    return picture;
}

} // namespace

void addFixtureResources(ResourceTable& table) {
    PictureManager map(nullptr);
    for (const StripRecord& strip : strips) {
        table.addPicture(strip.id, *makePixelFontStrip(strip.ink, strip.cell));
        // A cell of 0 has alpha 0 and makes the strip transparent; the red cells of strip 40 have
        // alpha 0xFF and leave it opaque.
        map.pictureEntry(strip.id).setTransparent((strip.cell >> 24) != 0xFF);
    }
    table.addPicture(fixture::panelPicture, *panelPicture());
    PictureMapEntry& panel = map.pictureEntry(fixture::panelPicture);
    panel.setTopBottomBorders(true);
    panel.setLeftRightBorders(true);
    for (auto setBorder : {&PictureMapEntry::setTopBorder, &PictureMapEntry::setBottomBorder,
                           &PictureMapEntry::setLeftBorder, &PictureMapEntry::setRightBorder})
        (panel.*setBorder)(4);
    table.addPicture(fixture::lampPicture, *lampPicture());
    PictureMapEntry& lamp = map.pictureEntry(fixture::lampPicture);
    lamp.setTransparent(true);
    lamp.setFrameCount(2);
    // The map must be written after the last entry is set, as it holds what the manager knows at
    // this moment.
    table.add("PM", 1, recordBytes([&](BinaryStream& s) { return map.writeMap(s); }));

    std::vector<uint8_t> fontMap = recordBytes([&](BinaryStream& s) {
        s.writeInt32(ResourceCache::mapVersion);
        // The count goes before the entries, two words for each style.
        s.writeUInt32(static_cast<uint32_t>(std::size(styles)));
        for (const StyleRecord& style : styles) {
            s.writeInt32(style.id);
            s.writeInt32(0);
        }
        return s.isGood();
    });
    table.add("FM", 1, std::move(fontMap));
    for (const StyleRecord& style : styles)
        table.add("FNT", style.id, styleBytes(style));
}
