/*
 * Fills a resource table with drawing data whose pixels can be told apart: a text style with its
 * coded glyph strip, and two pictures of stacked frames. Frame colours come from frameColour, so a
 * test can compute the colour it expects. Frame counts are set apart from the table, on the
 * picture manager, by describeItemPictures.
 */
#include "support/ItemResources.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/GlyphStrips.h"

#include "xgl/src/PictureManager.h"

#include "uia/src/Picture.h"

#include <algorithm>

uint32_t items::frameColour(int32_t picture, int32_t frame) {
    const uint32_t base = picture == iconPicture ? 0xFF400000u : 0xFF004000u;
    // The low byte tells the frame and the bytes above it the picture: icon frame 3 gives 3 * 16 +
    // 8 = 0x38, so 0xFF400038.
    return base | static_cast<uint32_t>(frame * 16 + 8);
}

namespace {

void addFrames(ResourceTable& table, int32_t id, int32_t width, int32_t height, int32_t frames) {
    Picture picture;
    picture.setSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height * frames), true);
    for (int32_t f = 0; f < frames; ++f)
        std::fill_n(picture.pixels() + size_t(f) * size_t(width) * size_t(height),
                    size_t(width) * size_t(height), items::frameColour(id, f));
    table.addPicture(id, picture);
}

} // namespace

void addItemResources(ResourceTable& table) {
    table.addPicture(items::codedStyle, *makeCodedStrip(items::glyphWidth, items::glyphRows));
    // The fourth value names the glyph strip, which shares its id with this record; the zero in
    // sixth place means no selection strip.
    table.add("FNT", items::codedStyle, recordBytes([](BinaryStream& s) {
                  s.writeInt32(1);
                  s.writeInt32(0);
                  s.writeInt32(1);
                  s.writeInt32(items::codedStyle);
                  s.writeInt32(1);
                  s.writeInt32(0);
                  s.writeInt32(1);
                  s.writeInt32(0);
                  s.writeUInt32(items::fillColour);
                  s.writeUInt32(0xFF000000);
                  return s.isGood();
              }));
    addFrames(table, items::iconPicture, items::iconSize, items::iconSize, items::iconFrames);
    addFrames(table, items::markerPicture, items::markerWidth, items::markerHeight, items::markerFrames);
}

void describeItemPictures(PictureManager& pictures) {
    pictures.pictureEntry(items::iconPicture).setFrameCount(items::iconFrames);
    pictures.pictureEntry(items::markerPicture).setFrameCount(items::markerFrames);
}
