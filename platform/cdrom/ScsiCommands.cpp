/*
 * Builds SCSI command blocks and decides from a vendor string how a drive is asked for audio. The
 * builders start from command(), which sets length and opcode and leaves the other bytes zero,
 * then fill in just the fields they need. The kind chosen by readKindOf selects the command in
 * readAudioCommand and the answer of needsBlockSetting, so these three must agree on the numbers.
 */
#include "platform/cdrom/ScsiCommands.h"

#include <cstring>
#include <initializer_list>

namespace platform {

namespace {

void put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 8);
    at[1] = uint8_t(v);
}

// Stores the top byte and leaves the rest to the narrower writer; bits above the field are
// dropped. 2368 is written as 00 09 40.
void put24(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 16);
    put16(at + 1, v);
}

void put32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24);
    put24(at + 1, v);
}

ScsiCommand command(uint8_t length, uint8_t opcode) {
    ScsiCommand c;
    c.length = length;
    c.bytes[0] = opcode;
    return c;
}

// The blanks that pad a vendor field do no harm, since only the prefix's length is compared; a
// vendor shorter than the prefix does not match.
bool hasPrefix(const char* vendor, const char* prefix) {
    return std::strncmp(vendor, prefix, std::strlen(prefix)) == 0;
}

bool hasAnyPrefix(const char* vendor, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (hasPrefix(vendor, prefix)) return true;
    return false;
}

} // namespace

ScsiCommand inquiryCommand() {
    ScsiCommand c = command(6, 0x12);
    c.bytes[4] = inquirySize;
    return c;
}

ScsiCommand testUnitReadyCommand() {
    return command(6, 0x00);
}

ScsiCommand modeSense10Command(uint8_t page, uint16_t allocation) {
    ScsiCommand c = command(10, 0x5A);
    // The two bits masked off are the page control field; zero there asks for the current values.
    c.bytes[2] = page & 0x3F;
    put16(c.bytes + 7, allocation);
    return c;
}

ScsiCommand blockSettingSenseCommand() {
    ScsiCommand c = command(6, 0x1A);
    c.bytes[4] = blockSettingSize;
    return c;
}

ScsiCommand blockSettingCommand() {
    ScsiCommand c = command(6, 0x15);
    c.bytes[1] = 0x10;
    c.bytes[4] = blockSettingSize;
    return c;
}

ScsiCommand readTocCommand(uint16_t allocation) {
    ScsiCommand c = command(10, 0x43);
    c.bytes[1] = 0x02;
    put16(c.bytes + 7, allocation);
    return c;
}

ScsiCommand readAudioCommand(int32_t kind, uint32_t lba, uint32_t count) {
    ScsiCommand c;
    switch (kind) {
    case 2:
        c = command(12, 0xD8);
        put32(c.bytes + 6, count);
        break;
    case 3:
        c = command(12, 0xBE);
        c.bytes[1] = 0x04; // expected sector type: CD-DA
        put24(c.bytes + 6, count);
        c.bytes[9] = 0x10; // user data only
        break;
    // Kinds 0 and 1 end here, as does an unknown kind. The count has only 16 bits in this command,
    // so it must not exceed 65535.
    default:
        c = command(10, 0x28);
        put16(c.bytes + 7, count);
        break;
    }
    // The address sits in bytes 2 to 5 of all three commands; only the count changes place and
    // width.
    put32(c.bytes + 2, lba);
    return c;
}

void blockSettingParameters(uint8_t density, uint32_t blockLength, uint8_t out[blockSettingSize]) {
    std::memset(out, 0, blockSettingSize);
    out[3] = 8;
    out[4] = density;
    put24(out + 9, blockLength);
}

void defaultBlockSetting(const char* vendor, uint8_t& density, uint32_t& blockLength) {
    // The same three vendors get a sector size of 2368 in readKindOf. The lists must stay in step,
    // or the block length set on the drive would differ from the one expected in its answers.
    bool extended = hasAnyPrefix(vendor, {"DEC", "IBM", "TOSHIBA"});
    density = extended ? 0x82 : 0;
    blockLength = extended ? 2368 : 2352;
}

void inquiryVendor(const uint8_t answer[inquirySize], char out[9]) {
    std::memcpy(out, answer + 8, 8);
    out[8] = '\0';
}

CdReadKind readKindOf(const char* vendor, bool mmc) {
    if (mmc) return {3, 2352};
    if (hasAnyPrefix(vendor, {"HP", "PHILIPS", "KODAK", "MITSUMI", "GRUNDIG", "PLASMON", "IMS"}))
        return {0, 2352};
    if (hasAnyPrefix(vendor, {"TOSHIBA", "IBM", "DEC"})) return {0, 2368};
    if (hasPrefix(vendor, "NEC")) return {1, 2352};
    if (hasAnyPrefix(vendor, {"SONY", "HITACHI", "PLEXTOR", "TEAC", "RICOH"})) return {2, 2352};
    if (hasAnyPrefix(vendor, {"MATSHITA", "Cyber"})) return {0, 2352};
    // An unknown vendor that is not MMC is tried with the vendor read 0xD8.
    return {2, 2352};
}

// READ CD names its sector type in the command itself, so kind 3 does not depend on a block length
// set beforehand.
bool needsBlockSetting(int32_t kind) {
    return kind >= 0 && kind <= 2;
}

} // namespace platform
