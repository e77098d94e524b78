#pragma once
// The event stream of a QXM mix file: every block of the mix is the parameter records of that block
// followed by one block marker.
//   parameter record: u16 id (bit 15 clear), u8 slot (low nibble) and width code (high nibble), then the
//                     value: width 1 an unsigned byte, 2 an unsigned 16-bit word, any other an int32.
//   block marker:     u16 tag (bit 15 set; bits 0-3 the code of value A, bits 4-7 that of value B), then the
//                     data of A, then that of B: code 1 an int32 (the new value), 2 a byte added, 3 a byte
//                     subtracted, any other nothing.
// The stream comes from a file: every read here is bounded by the stream's size. Pure functions; any thread.

#include <cstddef>
#include <cstdint>

struct QxmEvent {
    bool isMarker = false;
    // A parameter record.
    uint16_t id = 0;
    uint8_t slot = 0;
    uint8_t widthCode = 0;
    int32_t value = 0;
    // A block marker.
    uint16_t tag = 0;
    int codeA = 0;
    int codeB = 0;
    int32_t dataA = 0;
    int32_t dataB = 0;
};

// Reads the record at offset and moves offset past it. False, offset unchanged, when the record does not
// fit wholly into the size bytes of events.
bool readQxmEvent(const uint8_t* events, size_t size, size_t& offset, QxmEvent& out);

// The running value after a marker's code and data (codes other than 1, 2 and 3 leave it).
int32_t applyQxmCode(int code, int32_t data, int32_t value);

// How many whole blocks the stream holds from its start, counting at most maxBlocks.
uint32_t countQxmBlocks(const uint8_t* events, size_t size, uint32_t maxBlocks);
