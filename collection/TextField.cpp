#include "collection/TextField.h"

#include <cstring>

namespace {

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts; 0 for a byte that starts none.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

} // namespace

std::string_view cutToCharacter(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // Find the start of the character the limit falls into; cut before it only when it is a real
    // multi-byte character that runs past the limit. Anything else is not UTF-8 and is cut as bytes.
    size_t start = maxBytes;
    while (start > 0 && maxBytes - start < 3 && isContinuationByte(static_cast<unsigned char>(text[start])))
        --start;
    size_t length = sequenceLength(static_cast<unsigned char>(text[start]));
    if (start < maxBytes && length > maxBytes - start) return text.substr(0, start);
    return text.substr(0, maxBytes);
}

void copyFieldText(char* field, size_t size, std::string_view text) {
    if (size == 0) return;
    std::string_view cut = cutToCharacter(text, size - 1);
    // The text may sit inside the field itself (a field copied onto its own tail).
    std::memmove(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}
