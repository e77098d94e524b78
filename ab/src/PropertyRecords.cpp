/*
 * Fills fixed-size name fields, zeroing the whole field first so that no old bytes follow the
 * text.
 */
#include "ab/src/PropertyRecords.h"

#include <cstring>

namespace {

// Cut to at most capacity - 1 bytes, never inside a UTF-8 character.
template <size_t capacity> void copyCut(char (&field)[capacity], const char* text) {
    std::memset(field, 0, capacity);
    if (!text) return;
    size_t length = std::strlen(text);
    if (length > capacity - 1) {
        length = capacity - 1;
        // text[length] is the first byte dropped. If a two-byte character occupies bytes 62 and 63
        // of a 64-byte field's text, the cut moves from 63 back to 62.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text, length);
}

} // namespace

void copyName(char (&field)[propertyNameBytes], const char* text) {
    copyCut(field, text);
}

void copyName(char (&field)[128], const char* text) {
    copyCut(field, text);
}
