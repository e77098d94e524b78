/*
 * Maps bytes to Unicode through a table for 0x80 to 0x9F and by identity elsewhere. The UTF-8
 * conversion decodes one character at a time and searches that same mapping for its byte, so one
 * table serves both directions.
 */
#include "resources/compiler/Windows1252.h"

namespace {

constexpr uint16_t highBlock[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

uint32_t windows1252Character(unsigned char code) {
    if (code < 0x20 || code == 0x7F) return 0;
    if (code >= 0x80 && code < 0xA0) return highBlock[code - 0x80];
    return code;
}

std::string toWindows1252(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        uint32_t code = lead;
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length > 1) {
            // Keeps the payload bits of the lead byte. For E2 82 AC the length is 3 and the mask
            // 0x0F, leaving 2; the continuation bytes make it 0x20AC, which is byte 0x80.
            code = lead & (0x7F >> length);
            for (int k = 1; k < length && i + k < utf8.size(); ++k)
                code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        char byte = '?';
        for (int c = 0x20; c < 0x100; ++c)
            if (windows1252Character(static_cast<unsigned char>(c)) == code) {
                byte = static_cast<char>(c);
                break;
            }
        out += byte;
    }
    return out;
}
