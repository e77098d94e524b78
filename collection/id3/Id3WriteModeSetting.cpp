/*
 * Carries the tag-writing mode between the settings store and the shared id3WriteMode, with one
 * preference name for both directions so that a stored value is found again.
 */
#include "collection/id3/Id3WriteModeSetting.h"

#include "collection/TagAccess.h"
#include "gp/src/Common/SettingsStore.h"

namespace {

constexpr const char* preference = "ID3TagMode";

} // namespace

void loadId3WriteMode(SettingsStore& store) {
    int32_t mode = 1;
    store.readLong(preference, 1, mode, settingsUserThenMachineScope);
    setId3WriteMode(mode);
}

bool storeId3WriteMode(SettingsStore& store) {
    return store.writeLong(preference, id3WriteMode.load(std::memory_order_relaxed), false);
}
