/*
 * Keeps the global pointer to the one installed store and ends its life.
 */
#include "gp/src/Common/SettingsStore.h"

SettingsStore* settingsStore = nullptr;

bool setSettingsStore(SettingsStore* store) {
    if (!store || settingsStore) return false;
    settingsStore = store;
    return true;
}

bool releaseSettingsStore() {
    if (!settingsStore) return true;
    SettingsStore* store = settingsStore;
    // Cleared first, so flush and the destructor run with no store installed.
    settingsStore = nullptr;
    store->flush();
    delete store;
    return true;
}
