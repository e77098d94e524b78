#pragma once
// The hardware ids by which the Platterbox is found: its two audio channels and the loader device that
// stands for the plugged-in hardware before its firmware runs. Held as settings (text values such as
// "USB\VID_0416&PID_5518") with the defaults below; a value that is not a hardware id finds no device. A
// plain value; fromSettings reads the installed settings store (any thread but a real-time one).

#include "platform/usb/UsbDeviceId.h"

#include <cstdint>
#include <optional>

// Names of the settings.
constexpr const char* platterboxChannelASetting = "PlatterboxChannelAHardwareId";
constexpr const char* platterboxChannelBSetting = "PlatterboxChannelBHardwareId";
constexpr const char* platterboxLoaderSetting = "PlatterboxLoaderHardwareId";

// Defaults: the channels report the maker's vendor id with products 0100 and 0101.
constexpr const char* platterboxChannelADefault = "USB\\Vid_0416&Pid_0100";
constexpr const char* platterboxChannelBDefault = "USB\\Vid_0416&Pid_0101";
constexpr const char* platterboxLoaderDefault = "USB\\VID_0416&PID_5518";

struct PlatterboxHardwareIds {
    std::optional<platform::UsbDeviceId> channelA;
    std::optional<platform::UsbDeviceId> channelB;
    std::optional<platform::UsbDeviceId> loader;

    // The defaults, parsed.
    static PlatterboxHardwareIds defaults();
    // The settings (user, then machine level), the defaults where a value is missing or no store exists.
    static PlatterboxHardwareIds fromSettings();

    // Channel A for any channel but 1.
    const std::optional<platform::UsbDeviceId>& channel(int32_t channel) const {
        return channel == 1 ? channelB : channelA;
    }
};
