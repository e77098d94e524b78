/*
 * Turns id texts into parsed device ids, one per device, either from the constants alone or from
 * the settings store with the constants as fallback.
 */
#include "engine/turntable/PlatterboxHardwareIds.h"

#include "gp/src/Common/SettingsStore.h"

#include <string>

namespace {

// Starting from the fallback covers a null store. A stored text that does not parse is not
// replaced by the fallback: the parser's result is returned as it is.
std::optional<platform::UsbDeviceId> readId(const char* name, const char* fallback) {
    std::string text = fallback;
    if (settingsStore) settingsStore->readString(name, fallback, text, settingsUserThenMachineScope);
    return platform::parseUsbHardwareId(text);
}

} // namespace

PlatterboxHardwareIds PlatterboxHardwareIds::defaults() {
    PlatterboxHardwareIds ids;
    ids.channelA = platform::parseUsbHardwareId(platterboxChannelADefault);
    ids.channelB = platform::parseUsbHardwareId(platterboxChannelBDefault);
    ids.loader = platform::parseUsbHardwareId(platterboxLoaderDefault);
    return ids;
}

PlatterboxHardwareIds PlatterboxHardwareIds::fromSettings() {
    PlatterboxHardwareIds ids;
    ids.channelA = readId(platterboxChannelASetting, platterboxChannelADefault);
    ids.channelB = readId(platterboxChannelBSetting, platterboxChannelBDefault);
    ids.loader = readId(platterboxLoaderSetting, platterboxLoaderDefault);
    return ids;
}
