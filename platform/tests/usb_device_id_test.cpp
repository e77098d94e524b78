/*
 * Checks the text form of USB hardware ids in both directions, reading and writing.
 */
#include "platform/usb/UsbDeviceId.h"

#include <gtest/gtest.h>

namespace {

using platform::formatUsbHardwareId;
using platform::parseUsbHardwareId;
using platform::UsbDeviceId;

TEST(UsbHardwareId, ParsesOnlyTheExactForm) {
    struct Case {
        const char* text;
        bool valid;
        uint16_t vendor;
        uint16_t product;
    };
    // Prefix and digits are read in either case, but both numbers need exactly four hex digits and
    // nothing may follow. The form with +416 has the right length, yet a sign is no digit; a
    // number parser that takes signs would let it through.
    const Case cases[] = {
        {"USB\\VID_0416&PID_5518", true, 0x0416, 0x5518},
        {"usb\\vid_abcd&pid_EF01", true, 0xABCD, 0xEF01},
        {"USB\\Vid_0416&Pid_0100", true, 0x0416, 0x0100},
        {"USB\\VID_0416&PID_551", false, 0, 0},
        {"USB\\VID_0416&PID_55189", false, 0, 0},
        {"USB\\VID_04G6&PID_5518", false, 0, 0},
        {"USB/VID_0416&PID_5518", false, 0, 0},
        {"USB\\VID_0416&PID_5518&REV_0100", false, 0, 0},
        {"USB\\VID_+416&PID_5518", false, 0, 0},
        {"", false, 0, 0},
        {"USB\\VID_", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto id = parseUsbHardwareId(c.text);
        ASSERT_EQ(id.has_value(), c.valid) << c.text;
        if (!id) continue;
        EXPECT_EQ(id->vendor, c.vendor) << c.text;
        EXPECT_EQ(id->product, c.product) << c.text;
    }
}

TEST(UsbHardwareId, FormatsWhatItParses) {
    const UsbDeviceId id{0x0a1b, 0xfffe};
    // Writing gives capitals and pads with zeros: 0x0a1b becomes 0A1B.
    EXPECT_EQ(formatUsbHardwareId(id), "USB\\VID_0A1B&PID_FFFE");
    EXPECT_EQ(parseUsbHardwareId(formatUsbHardwareId(id)), id);
}

} // namespace
