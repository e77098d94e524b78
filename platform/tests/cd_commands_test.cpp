/*
 * Compares SCSI command blocks, block-setting parameters and the vendor table with literal
 * expected values, byte for byte. Nothing is sent to a drive: each test calls a builder or lookup
 * function and looks at what it returns.
 */
#include "platform/cdrom/ScsiCommands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;

std::vector<uint8_t> bytesOf(const ScsiCommand& command) {
    // Copies just command.length bytes, so comparing the vectors checks the length of the command
    // as well as its content.
    return std::vector<uint8_t>(command.bytes, command.bytes + command.length);
}

TEST(ScsiCommands, AudioReadsByKind) {
    // The address bytes all differ, so a wrong byte order shows.
    const uint32_t lba = 0x01020304, count = 16;
    EXPECT_EQ(bytesOf(readAudioCommand(0, lba, count)),
              (std::vector<uint8_t>{0x28, 0, 1, 2, 3, 4, 0, 0, 16, 0}));
    // The vendor's 0xD4 exists only on the ASPI road; pass-through reads such a drive with READ(10).
    EXPECT_EQ(bytesOf(readAudioCommand(1, lba, count)), bytesOf(readAudioCommand(0, lba, count)));
    EXPECT_EQ(bytesOf(readAudioCommand(2, lba, count)),
              (std::vector<uint8_t>{0xD8, 0, 1, 2, 3, 4, 0, 0, 0, 16, 0, 0}));
    // The count fills three bytes here, high byte first; 0x010203 makes all three visible.
    EXPECT_EQ(bytesOf(readAudioCommand(3, lba, 0x010203)),
              (std::vector<uint8_t>{0xBE, 0x04, 1, 2, 3, 4, 1, 2, 3, 0x10, 0, 0}));
}

TEST(ScsiCommands, ControlCommands) {
    EXPECT_EQ(bytesOf(inquiryCommand()), (std::vector<uint8_t>{0x12, 0, 0, 0, 36, 0}));
    EXPECT_EQ(bytesOf(testUnitReadyCommand()), (std::vector<uint8_t>(6, 0)));
    EXPECT_EQ(bytesOf(modeSense10Command(0x2A, 64)),
              (std::vector<uint8_t>{0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 64, 0}));
    // 796 is 0x031C, so the length bytes are 0x03 and 0x1C.
    EXPECT_EQ(bytesOf(readTocCommand(796)), (std::vector<uint8_t>{0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x1C, 0}));
    EXPECT_EQ(bytesOf(blockSettingCommand()), (std::vector<uint8_t>{0x15, 0x10, 0, 0, 12, 0}));
}

TEST(ScsiCommands, BlockSettingFollowsTheVendor) {
    struct Case {
        const char* vendor;
        std::vector<uint8_t> parameters;
    };
    // The last three bytes are the block length, high byte first: 0x0940 is 2368 and 0x0930 is
    // 2352. The fifth byte is the density, 0x82 for the first two vendors and 0 for SONY.
    for (const Case& c : {Case{"TOSHIBA", {0, 0, 0, 8, 0x82, 0, 0, 0, 0, 0, 0x09, 0x40}},
                          Case{"DEC     ", {0, 0, 0, 8, 0x82, 0, 0, 0, 0, 0, 0x09, 0x40}},
                          Case{"SONY", {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x30}}}) {
        uint8_t density = 0;
        uint32_t length = 0;
        defaultBlockSetting(c.vendor, density, length);
        uint8_t out[blockSettingSize];
        blockSettingParameters(density, length, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + blockSettingSize), c.parameters) << c.vendor;
    }
}

struct VendorCase {
    const char* vendor;
    bool mmc;
    int32_t kind;
    int32_t sectorSize;
};

class VendorTable : public ::testing::TestWithParam<VendorCase> {};

TEST_P(VendorTable, GivesReadKindAndSectorSize) {
    CdReadKind kind = readKindOf(GetParam().vendor, GetParam().mmc);
    EXPECT_EQ(kind.kind, GetParam().kind);
    EXPECT_EQ(kind.sectorSize, GetParam().sectorSize);
}

// Names come both padded with blanks to eight characters and bare, and both must match. An unknown
// or empty vendor gets kind 2, and the mmc flag overrides the vendor: TOSHIBA gives 2368 bytes
// without it, but kind 3 and 2352 with it.
INSTANTIATE_TEST_SUITE_P(
    Vendors, VendorTable,
    ::testing::Values(VendorCase{"HP      ", false, 0, 2352}, VendorCase{"PHILIPS ", false, 0, 2352},
                      VendorCase{"IMS", false, 0, 2352}, VendorCase{"TOSHIBA ", false, 0, 2368},
                      VendorCase{"IBM", false, 0, 2368}, VendorCase{"NEC     ", false, 1, 2352},
                      VendorCase{"RICOH   ", false, 2, 2352}, VendorCase{"PLEXTOR ", false, 2, 2352},
                      VendorCase{"MATSHITA", false, 0, 2352}, VendorCase{"Cyber", false, 0, 2352},
                      // Prefixes are case-sensitive.
                      VendorCase{"cyber", false, 2, 2352}, VendorCase{"toshiba", false, 2, 2352},
                      VendorCase{"ACME", false, 2, 2352}, VendorCase{"", false, 2, 2352},
                      VendorCase{"TOSHIBA ", true, 3, 2352}));

} // namespace
