/*
 * Decodes the mix's event stream and does the arithmetic of its markers. readQxmEvent reads a
 * 16-bit word, whose top bit picks the marker or the record layout, then fetches the remaining
 * fields through readField, the one place that touches the bytes and checks the bounds.
 * countQxmBlocks walks the stream with it, and applyQxmCode turns a marker's code and data into
 * the next running value.
 */
#include "engine/mixfile/QxmEvents.h"

namespace {

// A little-endian field of width bytes at offset, when it fits.
bool readField(const uint8_t* events, size_t size, size_t& offset, int width, uint32_t& out) {
    // The first test must come first: size - offset is unsigned and would wrap for an offset past
    // the end.
    if (offset > size || size - offset < static_cast<size_t>(width)) return false;
    out = 0;
    for (int i = 0; i < width; ++i)
        out |= static_cast<uint32_t>(events[offset + i]) << (8 * i);
    offset += static_cast<size_t>(width);
    return true;
}

// Has to agree with the codes applyQxmCode acts on; a wrong width would misplace everything after
// the marker.
int dataWidth(int code) {
    return code == 1 ? 4 : (code == 2 || code == 3) ? 1 : 0;
}

int valueWidth(uint8_t widthCode) {
    return widthCode == 1 ? 1 : widthCode == 2 ? 2 : 4;
}

bool readMarkerData(const uint8_t* events, size_t size, size_t& offset, QxmEvent& out) {
    uint32_t a = 0;
    uint32_t b = 0;
    if (dataWidth(out.codeA) > 0 && !readField(events, size, offset, dataWidth(out.codeA), a)) return false;
    if (dataWidth(out.codeB) > 0 && !readField(events, size, offset, dataWidth(out.codeB), b)) return false;
    out.dataA = static_cast<int32_t>(a);
    out.dataB = static_cast<int32_t>(b);
    return true;
}

} // namespace

bool readQxmEvent(const uint8_t* events, size_t size, size_t& offset, QxmEvent& out) {
    // Works on a copy, so a record cut off halfway leaves offset at its start.
    size_t at = offset;
    uint32_t word = 0;
    if (events == nullptr || !readField(events, size, at, 2, word)) return false;
    out = QxmEvent();
    if ((word & 0x8000u) != 0) {
        out.isMarker = true;
        out.tag = static_cast<uint16_t>(word);
        // Tag 0x8012 gives code 2 for A and 1 for B: one byte, then four, seven bytes with the
        // tag.
        out.codeA = static_cast<int>(word & 0x0Fu);
        out.codeB = static_cast<int>((word >> 4) & 0x0Fu);
        if (!readMarkerData(events, size, at, out)) return false;
    } else {
        uint32_t slotAndWidth = 0;
        uint32_t value = 0;
        if (!readField(events, size, at, 1, slotAndWidth)) return false;
        out.id = static_cast<uint16_t>(word);
        out.slot = static_cast<uint8_t>(slotAndWidth & 0x0Fu);
        out.widthCode = static_cast<uint8_t>(slotAndWidth >> 4);
        if (!readField(events, size, at, valueWidth(out.widthCode), value)) return false;
        out.value = static_cast<int32_t>(value);
    }
    offset = at;
    return true;
}

int32_t applyQxmCode(int code, int32_t data, int32_t value) {
    // Unsigned arithmetic: a running value wraps like the stored one instead of overflowing.
    uint32_t running = static_cast<uint32_t>(value);
    if (code == 1) return data;
    if (code == 2) return static_cast<int32_t>(running + static_cast<uint32_t>(data));
    if (code == 3) return static_cast<int32_t>(running - static_cast<uint32_t>(data));
    return value;
}

// Records after the last marker belong to no whole block and are not counted.
uint32_t countQxmBlocks(const uint8_t* events, size_t size, uint32_t maxBlocks) {
    uint32_t blocks = 0;
    size_t offset = 0;
    QxmEvent event;
    while (blocks < maxBlocks && readQxmEvent(events, size, offset, event))
        if (event.isMarker) ++blocks;
    return blocks;
}
