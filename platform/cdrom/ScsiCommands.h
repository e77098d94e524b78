#pragma once
// The SCSI commands the CD layer sends on the pass-through road, and the table that tells from a drive's
// INQUIRY vendor how it reads audio sectors. Multi-byte fields are big-endian. Pure functions; any thread.

#include <cstdint>

namespace platform {

struct ScsiCommand {
    uint8_t bytes[12] = {};
    uint8_t length = 0;
};

// How a drive reads audio: 0 READ(10), 1 as 0 on this road (the vendor's own 0xD4 needs the ASPI road),
// 2 the vendor read 0xD8, 3 READ CD 0xBE (an MMC drive).
struct CdReadKind {
    int32_t kind = 2;
    int32_t sectorSize = 2352; // 2368 for drives that add 16 bytes to each audio block
};

constexpr uint32_t inquirySize = 36;
constexpr uint32_t tocAnswerSize = 796;
constexpr uint32_t blockSettingSize = 12;
constexpr uint8_t capabilitiesPage = 0x2A;

ScsiCommand inquiryCommand();
ScsiCommand testUnitReadyCommand();
// MODE SENSE(10) of one page.
ScsiCommand modeSense10Command(uint8_t page, uint16_t allocation);
// MODE SENSE(6) of the header and block descriptor only (page 0), to learn the block setting in force.
ScsiCommand blockSettingSenseCommand();
// MODE SELECT(6) with the page-format bit and the 12 parameter bytes of blockSettingParameters.
ScsiCommand blockSettingCommand();
// READ TOC with MSF addresses, format 0, from track 0.
ScsiCommand readTocCommand(uint16_t allocation);
// The read of count sectors from lba for a read kind.
ScsiCommand readAudioCommand(int32_t kind, uint32_t lba, uint32_t count);

// A 4-byte header with block-descriptor length 8, then the descriptor: density and block length.
void blockSettingParameters(uint8_t density, uint32_t blockLength, uint8_t out[blockSettingSize]);
// The vendor's default block setting: density 0x82 and 2368 bytes for "DEC", "IBM" and "TOSHIBA", else
// density 0 and 2352.
void defaultBlockSetting(const char* vendor, uint8_t& density, uint32_t& blockLength);

// The vendor field of an INQUIRY answer (bytes 8 to 15), as text without trailing blanks cut.
void inquiryVendor(const uint8_t answer[inquirySize], char out[9]);
// The read kind by the vendor table (prefixes compared byte for byte, case-sensitive); an MMC drive reads
// with READ CD whatever its vendor.
CdReadKind readKindOf(const char* vendor, bool mmc);
// Whether the kind needs the vendor's block setting sent before audio reads.
bool needsBlockSetting(int32_t kind);

} // namespace platform
