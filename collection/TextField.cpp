#include "collection/TextField.h"

#include <cstring>

namespace {

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

} // namespace

std::string_view cutToCharacter(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Step back over the continuation bytes of a character the limit would split; a run longer than a
    // character is not UTF-8, and is then cut at the limit as bytes.
    size_t back = 0;
    while (end > 0 && back < 4 && isContinuationByte(static_cast<unsigned char>(text[end]))) {
        --end;
        ++back;
    }
    if (back == 4) end = maxBytes;
    return text.substr(0, end);
}

void copyFieldText(char* field, size_t size, std::string_view text) {
    if (size == 0) return;
    std::string_view cut = cutToCharacter(text, size - 1);
    // The text may sit inside the field itself (a field copied onto its own tail).
    std::memmove(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}
