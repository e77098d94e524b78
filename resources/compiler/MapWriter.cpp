/*
 * Fills a PictureManager with one map entry per table row, then has it serialise itself into
 * memory, so the byte layout stays with the toolkit.
 */
#include "resources/compiler/MapWriter.h"

#include "xgl/src/PictureManager.h"
#include "xgl/src/PictureMapEntry.h"
#include "xgl/testing/ByteBuffer.h"

std::vector<unsigned char> pictureMapRecord(const std::vector<PictureSpec>& table) {
    PictureManager map(nullptr);
    for (const PictureSpec& spec : table) {
        PictureMapEntry& entry = map.pictureEntry(spec.id);
        entry.setTransparent(spec.transparent);
        entry.setFrameLayout(spec.layout);
        entry.setFrameCount(spec.frames);
        // The flags are two independent bits: 1 sets only the top and bottom pair, 2 only left and
        // right, 3 both. The four sizes are passed on whatever the flags say.
        entry.setTopBottomBorders((spec.borders.flags & 1) != 0);
        entry.setLeftRightBorders((spec.borders.flags & 2) != 0);
        entry.setTopBorder(spec.borders.top);
        entry.setBottomBorder(spec.borders.bottom);
        entry.setLeftBorder(spec.borders.left);
        entry.setRightBorder(spec.borders.right);
    }
    const std::vector<uint8_t> bytes = recordBytes([&](BinaryStream& s) { return map.writeMap(s); });
    return {bytes.begin(), bytes.end()};
}
