#pragma once
// The tag-writing mode as the preference "ID3TagMode" (0, 1 or 2, default 1) keeps it: the application
// loads it before the main window exists and stores it at shut-down, on the main thread.

class SettingsStore;

// Sets id3WriteMode (TagAccess.h) from the store, the user's value before the machine's; a missing or
// damaged value gives 1.
void loadId3WriteMode(SettingsStore& store);
// Writes id3WriteMode into the user's settings; false when the store refuses it.
bool storeId3WriteMode(SettingsStore& store);
