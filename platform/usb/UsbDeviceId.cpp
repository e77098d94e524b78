/*
 * Converts between a vendor and product pair and its hardware-id text, parsing by taking matched
 * pieces off the front until nothing may remain.
 */
#include "platform/usb/UsbDeviceId.h"

#include <cctype>
#include <cstdio>

namespace platform {

namespace {

// The prefix must be in upper case, because only text is folded. The cast is needed since toupper
// is undefined for negative char values.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Four hex digits at the front of text, which is then advanced past them.
bool takeHex16(std::string_view& text, uint16_t& value) {
    if (text.size() < 4) return false;
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        const int c = std::tolower(static_cast<unsigned char>(text[i]));
        if (c >= '0' && c <= '9')
            v = v * 16 + static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + static_cast<uint32_t>(c - 'a' + 10);
        else
            return false;
    }
    // Four digits reach 0xFFFF at most, so the cast loses nothing: 0416 runs through 0, 4 and 65
    // to 1046, which is 0x0416. A failure above leaves text and value as they were.
    value = static_cast<uint16_t>(v);
    text.remove_prefix(4);
    return true;
}

bool takePrefix(std::string_view& text, std::string_view prefix) {
    if (!startsWithNoCase(text, prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

} // namespace

std::optional<UsbDeviceId> parseUsbHardwareId(std::string_view text) {
    UsbDeviceId id;
    if (!takePrefix(text, "USB\\VID_") || !takeHex16(text, id.vendor)) return std::nullopt;
    if (!takePrefix(text, "&PID_") || !takeHex16(text, id.product)) return std::nullopt;
    // Refuses an id with more text after the product, such as a revision.
    if (!text.empty()) return std::nullopt;
    return id;
}

std::string formatUsbHardwareId(UsbDeviceId id) {
    // The text takes 21 characters and a terminating zero.
    char text[32];
    std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X", static_cast<unsigned>(id.vendor),
                  static_cast<unsigned>(id.product));
    return text;
}

} // namespace platform
