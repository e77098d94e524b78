// The preferences: every key of the settings store the application keeps in its fields, read once before
// the main window exists and written once when the data is stored. Reads take the user's value before the
// machine's; writes go to the user's settings. Nothing is reported: a missing or unreadable value leaves the
// field's default, a refused write is ignored.

#include "app/DjApp.h"

#include "collection/id3/Id3WriteModeSetting.h"
#include "collection/itunes/ItunesImport.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/SettingsStore.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

constexpr int32_t scope = settingsUserThenMachineScope;

// The ranges the preferences pages offer: "Record Lead-In Time", "Track End Indicator Time" and "Position
// Smoothness", and the choices of "Auto Gain Control", "Stripe View" and "Time Stretching Quality".
constexpr uint32_t maxLeadInSeconds = 600;
constexpr uint32_t maxEndIndicatorSeconds = 60;
constexpr int32_t minTimecodeError = 16;
constexpr int32_t maxTimecodeError = 256;
constexpr uint32_t maxAutoGainMode = 2;
constexpr uint32_t maxStripeMode = 2;
constexpr uint32_t minStretchMode = 1;
constexpr uint32_t maxStretchMode = 3;

// Seconds in the engine, whole milliseconds in the store. Rounded, not cut: the seconds come from the
// milliseconds read at start, and a value a hair below them must not lose a millisecond every run.
uint32_t fadeTimeMs(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    double ms = std::round(static_cast<double>(seconds) * 1000.0);
    return ms >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(ms);
}

class Reader {
public:
    explicit Reader(SettingsStore& store) : store_(store) {}

    void uint(const char* key, uint32_t& field) {
        uint32_t value = field;
        store_.readUInt(key, field, value, scope);
        field = value;
    }
    void integer(const char* key, int32_t& field) {
        int32_t value = field;
        store_.readInt(key, field, value, scope);
        field = value;
    }
    // Stored as 0 or 1; any value but 0 is true. readDefault is what a missing key gives.
    void flag(const char* key, bool& field, bool readDefault) {
        uint32_t value = readDefault ? 1 : 0;
        store_.readUInt(key, value, value, scope);
        field = value != 0;
    }
    void flag(const char* key, bool& field) { flag(key, field, field); }
    // The values the preferences pages offer a range for: a stored value outside it (set by hand, or by
    // another program) is taken at the nearest end, so that nothing downstream meets it.
    void uint(const char* key, uint32_t& field, uint32_t low, uint32_t high) {
        uint(key, field);
        field = std::clamp(field, low, high);
    }
    void uint(const char* key, std::atomic<uint32_t>& field, uint32_t low, uint32_t high) {
        uint32_t value = field.load();
        uint(key, value, low, high);
        field.store(value);
    }
    void integer(const char* key, std::atomic<int32_t>& field, int32_t low, int32_t high) {
        int32_t value = field.load();
        integer(key, value);
        field.store(std::clamp(value, low, high));
    }
    void flag(const char* key, std::atomic<bool>& field) {
        bool value = field.load();
        flag(key, value);
        field.store(value);
    }
    std::string text(const char* key, const std::string& fallback) {
        std::string value;
        store_.readString(key, fallback, value, scope);
        return value;
    }

private:
    SettingsStore& store_;
};

class Writer {
public:
    explicit Writer(SettingsStore& store) : store_(store) {}

    void uint(const char* key, uint32_t value) { store_.writeUInt(key, value, false); }
    void integer(const char* key, int32_t value) { store_.writeInt(key, value, false); }
    void flag(const char* key, bool value) { store_.writeUInt(key, value ? 1 : 0, false); }
    void text(const char* key, const std::string& value) { store_.writeString(key, value, false); }

private:
    SettingsStore& store_;
};

} // namespace

void DjApp::readPreferences() {
    if (!settingsStore) return;
    Reader read(*settingsStore);
    read.integer("Run", runCount);
    ++runCount; // the value written at exit counts this run
    collectionFolder.setFolder(read.text("CollectionDirectory", defaultCollectionFolder()));
    playlistsFolder.assign(read.text("PlaylistsDirectory", ""));
    musicFolder.assign(read.text("MusicDirectory", ""));
    read.uint("FontSize", fontSize);
    read.flag("ResetPitchOnPause", resetPitchOnPause);
    read.flag("CueDeckOnLoad", cueDeckOnLoad);
    uint32_t focusLink = static_cast<uint32_t>(crossfaderFocusMode);
    read.uint("X-FaderFocusLink", focusLink);
    crossfaderFocusMode = static_cast<int32_t>(focusLink);
    read.uint("ScratchMouseTransmission", scratchMouseTransmission);
    read.uint("LeadInTime", leadInTime, 0, maxLeadInSeconds);
    read.uint("EndIndicatorTime", endIndicatorTime, 0, maxEndIndicatorSeconds);
    read.uint("AutoGainMode", autoGainMode, 0, maxAutoGainMode);
    read.uint("StripeMode", stripeMode, 0, maxStripeMode);
    read.flag("HidePitch", hidePitch);
    uint32_t pitchSound = static_cast<uint32_t>(registry().get(ControlDeckPitchScratchSound, 0));
    read.uint("PitchSound", pitchSound, 0, 1);
    registry().set(ControlDeckPitchScratchSound, 0, static_cast<int32_t>(pitchSound), true, true);
    read.uint("WaveMode", waveMode);
    read.flag("WaveBeatHighlight", waveBeatHighlight);
    read.flag("TimeDisplayHundredths", timeDisplayHundredths);
    read.flag("TransparentPopupMenues", transparentPopupMenus);
    read.flag("StartupFullScreen", startupFullScreen);
    read.integer("AutoSaveInterval", autoSaveInterval);
    read.flag("ScanInitial", scanInitial);
    uint32_t fadeMs = fadeTimeMs(autoFadeTime());
    read.uint("AutoFadeTime", fadeMs);
    setAutoFadeTime(static_cast<float>(fadeMs * 0.001));
    read.flag("ITunesEnabled", itunesEnabled);
    read.flag("ITunesPlaylistsEnable", itunesPlaylistsEnable);
    read.flag("ITunesOnlyAddNew", itunesOnlyAddNew);
    itunesLibrary.assign(read.text("ITunesLibrary", findItunesLibrary()));
    read.flag("PlaylistResortingSecurityCheck", playlistResortingSecurityCheck, true);
    read.flag("SyncPlaylists", syncPlaylists, true);
    read.flag("DisableMP3TagReadingInExplorer", disableMp3TagReadingInExplorer);
    read.uint("OutputVolume", outputVolume);
    loadId3WriteMode(*settingsStore);
    read.uint("FullscreenMode", fullscreenMode);
    read.integer("TimeCodeMaxError", timecodeMaxError, minTimecodeError, maxTimecodeError);
    read.flag("TimeCodeErrorAdjust", timecodeErrorAdjust);
    uint32_t stretchMode = static_cast<uint32_t>(timeStretchMode());
    read.uint("TimeStretchMode", stretchMode, minStretchMode, maxStretchMode);
    setTimeStretchMode(static_cast<int32_t>(stretchMode));
    uint32_t latency = static_cast<uint32_t>(latencyMode());
    read.uint("LatencyMode", latency);
    setLatencyMode(static_cast<int32_t>(latency));
}

void DjApp::writePreferences() {
    if (!settingsStore) return;
    Writer write(*settingsStore);
    write.integer("Run", runCount);
    write.text("PlaylistsDirectory", playlistsFolder.fullPath());
    write.text("CollectionDirectory", collectionFolder.fullPath());
    write.text("MusicDirectory", musicFolder.fullPath());
    write.uint("FontSize", fontSize);
    write.flag("ResetPitchOnPause", resetPitchOnPause);
    write.flag("CueDeckOnLoad", cueDeckOnLoad);
    write.uint("ScratchMouseTransmission", scratchMouseTransmission);
    write.uint("StripeMode", stripeMode);
    write.flag("HidePitch", hidePitch);
    write.uint("LeadInTime", leadInTime);
    write.uint("EndIndicatorTime", endIndicatorTime);
    write.uint("AutoGainMode", autoGainMode);
    write.uint("PitchSound", static_cast<uint32_t>(registry().get(ControlDeckPitchScratchSound, 0)));
    write.uint("WaveMode", waveMode);
    write.flag("WaveBeatHighlight", waveBeatHighlight);
    write.flag("TimeDisplayHundredths", timeDisplayHundredths);
    write.flag("TransparentPopupMenues", transparentPopupMenus);
    write.flag("StartupFullScreen", startupFullScreen);
    write.integer("AutoSaveInterval", autoSaveInterval);
    write.flag("ScanInitial", scanInitial);
    write.uint("AutoFadeTime", fadeTimeMs(autoFadeTime()));
    write.flag("ITunesEnabled", itunesEnabled);
    write.flag("ITunesPlaylistsEnable", itunesPlaylistsEnable);
    write.flag("ITunesOnlyAddNew", itunesOnlyAddNew);
    if (!itunesLibrary.fullPath().empty()) write.text("ITunesLibrary", itunesLibrary.fullPath());
    write.flag("PlaylistResortingSecurityCheck", playlistResortingSecurityCheck);
    write.flag("SyncPlaylists", syncPlaylists);
    write.flag("DisableMP3TagReadingInExplorer", disableMp3TagReadingInExplorer);
    write.uint("OutputVolume", outputVolume);
    storeId3WriteMode(*settingsStore);
    write.uint("FullscreenMode", fullscreenMode);
    write.integer("TimeCodeMaxError", timecodeMaxError);
    write.flag("TimeCodeErrorAdjust", timecodeErrorAdjust);
    write.uint("TimeStretchMode", static_cast<uint32_t>(timeStretchMode()));
    write.uint("LatencyMode", static_cast<uint32_t>(latencyMode()));
    settingsStore->flush();
}
