#pragma once
// A USB device as the program names it: vendor and product id, read from or written as a hardware-id text
// ("USB\VID_0416&PID_5518", letters in any case). A plain value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct UsbDeviceId {
    uint16_t vendor = 0;
    uint16_t product = 0;

    bool operator==(const UsbDeviceId&) const = default;
};

// The ids of "USB\VID_xxxx&PID_yyyy" with exactly four hex digits each; nothing for any other text.
std::optional<UsbDeviceId> parseUsbHardwareId(std::string_view text);

// "USB\VID_xxxx&PID_yyyy" with upper-case hex digits.
std::string formatUsbHardwareId(UsbDeviceId id);

} // namespace platform
