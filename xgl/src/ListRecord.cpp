// The list's record. After the int32 version, the fields of each version:
//   1    none (all defaults)
//   2-5  header TextBox, then an old TextPart record whose style and alignments go to the cell box's text;
//        3 adds uint32 selectionMode; 4 adds uint32 columnGap and rowSpacing; 5 adds int32 scroll-area,
//        scroll-bar, selection and highlight colours, one int32 that is skipped, int32 band colour, uint8
//        gridLines and int32 grid colour
//   6    header and cell TextBoxes, selectionMode, columnGap, rowSpacing, then the colours of 5 with the
//        skipped int32, band colour, gridLines and grid colour
//   7    as 6 with uint32 iconGap after rowSpacing, and int32 icon and marker pictures at the end
//   8    as 7 without the skipped int32, and uint8 sortable at the end
//   9    as 8 with uint8 fillUnderText at the end (written)
// Any other version fails the read.

#include "xgl/src/List.h"

#include "gp/src/Common/BinaryStream.h"

bool List::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (version < 1 || version > recordVersion) return false;
    const bool reattach = attached_;
    if (reattach) releaseResources();
    if (version >= 2) {
        headerBox_.read(stream);
        if (version <= 5) {
            TextPart old;
            old.read(stream);
            cellBox_.style().setId(old.style().id(), nullptr, false);
            cellBox_.setHorizontalAlignment(old.horizontalAlignment());
            cellBox_.setVerticalAlignment(old.verticalAlignment());
        } else {
            cellBox_.read(stream);
        }
        if (version >= 3) selectionMode_ = stream.readUInt32();
        if (version >= 4) {
            columnGap_ = stream.readUInt32();
            rowSpacing_ = stream.readUInt32();
        }
        if (version >= 7) iconGap_ = stream.readUInt32();
        if (version >= 5) {
            setScrollAreaColour(static_cast<uint32_t>(stream.readInt32()));
            setScrollBarColour(static_cast<uint32_t>(stream.readInt32()));
            selectionColour_ = static_cast<uint32_t>(stream.readInt32());
            highlightColour_ = static_cast<uint32_t>(stream.readInt32());
            if (version <= 7) stream.readInt32();
            bandColour_ = static_cast<uint32_t>(stream.readInt32());
            gridLines_ = stream.readUInt8() != 0;
            gridColour_ = static_cast<uint32_t>(stream.readInt32());
        }
        if (version >= 7) {
            icon_.id = stream.readInt32();
            marker_.id = stream.readInt32();
        }
        if (version >= 8) sortable_ = stream.readUInt8() != 0;
        if (version >= 9) fillUnderText_ = stream.readUInt8() != 0;
    }
    if (reattach) acquireResources();
    updateLayout();
    return stream.isGood();
}

bool List::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(recordVersion);
    headerBox_.write(stream);
    cellBox_.write(stream);
    stream.writeUInt32(selectionMode_);
    stream.writeUInt32(columnGap_);
    stream.writeUInt32(rowSpacing_);
    stream.writeUInt32(iconGap_);
    stream.writeInt32(static_cast<int32_t>(scrollAreaColour()));
    stream.writeInt32(static_cast<int32_t>(scrollBarColour()));
    stream.writeInt32(static_cast<int32_t>(selectionColour_));
    stream.writeInt32(static_cast<int32_t>(highlightColour_));
    stream.writeInt32(static_cast<int32_t>(bandColour_));
    stream.writeUInt8(gridLines_ ? 1 : 0);
    stream.writeInt32(static_cast<int32_t>(gridColour_));
    stream.writeInt32(icon_.id);
    stream.writeInt32(marker_.id);
    stream.writeUInt8(sortable_ ? 1 : 0);
    stream.writeUInt8(fillUnderText_ ? 1 : 0);
    return stream.isGood();
}
