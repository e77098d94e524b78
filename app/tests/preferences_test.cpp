/*
 * Checks how the application reads its preferences from the settings store and writes them back. A
 * test puts values into a store over a private folder, reopens it as a new start would, lets a
 * fresh application read and write, and compares the application's fields and the reopened store
 * with what it expects. The current store is process-wide state, so it is released before another
 * takes its place, and the application is destroyed before the store and the gp library are shut
 * down.
 */
#include "collection/testing/TempTree.h"

#include "app/CxApp.h"

#include "collection/TagAccess.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/RegistrySettings.h"
#include "gp/src/Common/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Chooses the typed read used for a key: signed numbers go through readInt, unsigned ones through
// readUInt.
enum class Kind { UInt, Int, Text };

struct Key {
    const char* name;
    Kind kind;
    // Held as 64 bits so that signed and unsigned defaults fit one table. For Text keys the 0 is
    // only a filler: the loop over the table passes them by and the test checks the texts one by
    // one.
    int64_t defaultValue; // numbers
};

// Every key the preferences write, with what a first start with an empty store writes back.
const Key writtenKeys[] = {
    {"Run", Kind::Int, 1},
    {"PlaylistsDirectory", Kind::Text, 0},
    {"CollectionDirectory", Kind::Text, 0},
    {"MusicDirectory", Kind::Text, 0},
    {"FontSize", Kind::UInt, 1},
    {"ResetPitchOnPause", Kind::UInt, 1},
    {"CueDeckOnLoad", Kind::UInt, 0},
    {"ScratchMouseTransmission", Kind::UInt, 1},
    {"StripeMode", Kind::UInt, 2},
    {"HidePitch", Kind::UInt, 1},
    {"LeadInTime", Kind::UInt, 5},
    {"EndIndicatorTime", Kind::UInt, 10},
    {"AutoGainMode", Kind::UInt, 0},
    {"PitchSound", Kind::UInt, 1},
    {"WaveMode", Kind::UInt, 2},
    {"WaveBeatHighlight", Kind::UInt, 0},
    {"TimeDisplayHundredths", Kind::UInt, 0},
    {"TransparentPopupMenues", Kind::UInt, 0},
    {"StartupFullScreen", Kind::UInt, 0},
    {"AutoSaveInterval", Kind::Int, 0},
    {"ScanInitial", Kind::UInt, 1},
    {"AutoFadeTime", Kind::UInt, 10000},
    {"ITunesEnabled", Kind::UInt, 0},
    {"ITunesPlaylistsEnable", Kind::UInt, 0},
    {"ITunesOnlyAddNew", Kind::UInt, 1},
    {"ITunesLibrary", Kind::Text, 0},
    {"PlaylistResortingSecurityCheck", Kind::UInt, 1},
    {"SyncPlaylists", Kind::UInt, 1},
    {"DisableMP3TagReadingInExplorer", Kind::UInt, 0},
    {"OutputVolume", Kind::UInt, 255},
    {"ID3TagMode", Kind::UInt, 1},
    {"FullscreenMode", Kind::UInt, 255},
    {"TimeCodeMaxError", Kind::Int, 112},
    {"TimeCodeErrorAdjust", Kind::UInt, 1},
    {"TimeStretchMode", Kind::UInt, 3},
    {"LatencyMode", Kind::UInt, 2},
};

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SELVANECX_PLATTERBOX", "sim", 1);
        setenv("HOME", tree_.native("").c_str(), 1);
        tree_.makeFolder("config");
        ASSERT_TRUE(gpInit(gpVersion, gpBuild));
        // Also opens the very first store, since the release at the start of reopenStore comes
        // before any store has been set here.
        reopenStore();
    }
    void TearDown() override {
        app_.reset();
        releaseSettingsStore();
        gpExit();
    }

    // A fresh store over the same folder, as the next start of the program would open it.
    void reopenStore() {
        // The old store goes before the new one opens the same folder, so a later read shows what
        // reached the folder and not what was merely held in memory.
        releaseSettingsStore();
        auto* store = new RegistrySettings;
        store->openFolders(tree_.native("config"), "");
        ASSERT_TRUE(setSettingsStore(store));
    }
    CxApp& freshApp() {
        // The new application is constructed before the assignment destroys the previous one. A
        // reference from an earlier freshApp() or run() is dangling afterwards.
        app_ = std::make_unique<CxApp>();
        return *app_;
    }
    // One start and end of the program as far as the preferences go.
    CxApp& run() {
        // The application outlives the reopening of the store, so a test can compare its fields
        // and the stored values after a single call.
        CxApp& app = freshApp();
        app.readPreferences();
        app.writePreferences();
        reopenStore();
        return app;
    }
    uint32_t storedUInt(const char* key) {
        // A start value that no test stores, so a key that is missing or not read shows up as this
        // number and cannot pass for a default. Only the user level is asked.
        uint32_t value = 0xDEADBEEF;
        EXPECT_TRUE(settingsStore->readUInt(key, 0xDEADBEEF, value, settingsUserScope)) << key;
        return value;
    }
    std::string storedText(const char* key) {
        std::string value;
        EXPECT_TRUE(settingsStore->readString(key, "", value, settingsUserScope)) << key;
        return value;
    }

    TempTree tree_;
    std::unique_ptr<CxApp> app_;
};

TEST_F(PreferencesTest, AFirstStartWritesEveryDefault) {
    // The folder is empty, so whatever is found afterwards was written by this one run. "Run"
    // counts the starts and therefore stands at 1.
    CxApp& app = run();
    for (const Key& key : writtenKeys) {
        if (key.kind == Kind::Int) {
            // Neither the start value nor the fallback is a default in the table, so a key that
            // was not written cannot match by chance.
            int32_t value = -12345;
            EXPECT_TRUE(settingsStore->readInt(key.name, -12345, value, settingsUserScope)) << key.name;
            EXPECT_EQ(value, key.defaultValue) << key.name;
        } else if (key.kind == Kind::UInt) {
            EXPECT_EQ(storedUInt(key.name), key.defaultValue) << key.name;
        }
    }
    EXPECT_EQ(storedText("PlaylistsDirectory"), "");
    EXPECT_EQ(storedText("MusicDirectory"), "");
    // The personal folder depends on the environment, so the expected path is built from what the
    // application itself reports.
    std::string personal;
    app.personalFolder(personal);
    EXPECT_EQ(storedText("CollectionDirectory"), personal + "\\Selvane\\");
    EXPECT_EQ(app.collectionFolder.fullPath(), personal + "\\Selvane\\");
    // Only the file name is compared, because the folder in front of it depends on where the
    // program looks for the library.
    EXPECT_NE(storedText("ITunesLibrary").find("iTunes Music Library.xml"), std::string::npos);
    // Read only: the program never writes it.
    uint32_t unused = 0;
    // The read reports false when the key is absent; the 7 is just a fallback and is not looked
    // at.
    EXPECT_FALSE(settingsStore->readUInt("X-FaderFocusLink", 7, unused, settingsUserScope));
    EXPECT_TRUE(app.syncPlaylists);
    EXPECT_TRUE(app.scanInitial);
    EXPECT_EQ(app.fullscreenMode, 255u);
}

TEST_F(PreferencesTest, StoredValuesAreTakenAndWrittenBackUnchanged) {
    struct Set {
        const char* name;
        uint32_t value;
    };
    // Each value differs from its default in writtenKeys. A key that was not read would come back
    // as its default, for example LeadInTime as 5 and not 9, and fail below.
    const Set values[] = {{"FontSize", 2},
                          {"ResetPitchOnPause", 0},
                          {"CueDeckOnLoad", 1},
                          {"ScratchMouseTransmission", 2},
                          {"StripeMode", 0},
                          {"HidePitch", 0},
                          {"LeadInTime", 9},
                          {"EndIndicatorTime", 30},
                          {"AutoGainMode", 2},
                          {"PitchSound", 0},
                          {"WaveMode", 1},
                          {"WaveBeatHighlight", 1},
                          {"TimeDisplayHundredths", 1},
                          {"TransparentPopupMenues", 1},
                          {"StartupFullScreen", 1},
                          {"ScanInitial", 0},
                          {"ITunesEnabled", 1},
                          {"ITunesPlaylistsEnable", 1},
                          {"ITunesOnlyAddNew", 0},
                          {"PlaylistResortingSecurityCheck", 0},
                          {"SyncPlaylists", 0},
                          {"DisableMP3TagReadingInExplorer", 1},
                          {"OutputVolume", 128},
                          {"ID3TagMode", 2},
                          {"FullscreenMode", 0},
                          {"TimeCodeErrorAdjust", 0},
                          {"TimeStretchMode", 1},
                          {"LatencyMode", 0}};
    for (const Set& set : values)
        settingsStore->writeUInt(set.name, set.value, false);
    // One start adds one to the counter, so 41 becomes 42.
    settingsStore->writeInt("Run", 41, false);
    settingsStore->writeInt("AutoSaveInterval", 15, false);
    settingsStore->writeInt("TimeCodeMaxError", 200, false);
    // Written with forward slashes and no closing separator, to show that both are put right:
    // C:/data/dj comes back with backslashes and one at its end.
    settingsStore->writeString("CollectionDirectory", "C:/data/dj", false);
    settingsStore->writeString("PlaylistsDirectory", "C:\\data\\lists\\", false);
    settingsStore->writeString("MusicDirectory", "C:\\music\\", false);
    settingsStore->writeString("ITunesLibrary", "C:\\music\\lib.xml", false);
    reopenStore();

    CxApp& app = run();
    for (const Set& set : values)
        EXPECT_EQ(storedUInt(set.name), set.value) << set.name;
    // This local hides the method run() for the rest of the test, so it has to stand after the
    // call above.
    int32_t run = 0;
    settingsStore->readInt("Run", 0, run, settingsUserScope);
    EXPECT_EQ(run, 42);
    // The collection folder is normalised as a folder; the others are kept as written.
    EXPECT_EQ(storedText("CollectionDirectory"), "C:\\data\\dj\\");
    EXPECT_EQ(storedText("PlaylistsDirectory"), "C:\\data\\lists\\");
    EXPECT_EQ(storedText("ITunesLibrary"), "C:\\music\\lib.xml");

    // What acts at once when read.
    EXPECT_EQ(app.registry().get(ControlDeckPitchScratchSound, 0), 0);
    EXPECT_EQ(app.timeStretchMode(), 1);
    EXPECT_EQ(app.latencyMode(), 0);
    // The latency is asked of the second Platterbox as well, to show that the setting got through
    // to the device and not just to the application.
    EXPECT_EQ(app.platterbox(1).latencyMode(), 0);
    EXPECT_EQ(id3WriteMode.load(), 2);
    EXPECT_FALSE(app.resetPitchOnPause);
    EXPECT_TRUE(app.cueDeckOnLoad);
    EXPECT_FALSE(app.syncPlaylists);
    EXPECT_EQ(app.outputVolume, 128u);
    EXPECT_EQ(app.timecodeMaxError, 200);
}

// Stored values that no page of the preferences offers (a hand-edited store, another version): each is taken
// at the nearer end of its page's range, the Platterbox workers never see it, and the next start finds the
// value taken. A lead-in of 100000 s would be far beyond a 32-bit frame count; a negative position error
// would seek the deck on every chunk.
TEST_F(PreferencesTest, StoredValuesOutsideThePagesRangesAreHeldAtTheirEnds) {
    struct Case {
        const char* name;
        Kind kind;
        int64_t stored;
        int64_t taken;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. It reads the field the key ends up in, widened to 64 bits so one comparison
        // fits signed and unsigned values.
        int64_t (*field)(CxApp&);
    };
    auto leadIn = [](CxApp& a) -> int64_t { return a.leadInTime.load(); };
    auto endTime = [](CxApp& a) -> int64_t { return a.endIndicatorTime; };
    auto gain = [](CxApp& a) -> int64_t { return a.autoGainMode.load(); };
    auto stripe = [](CxApp& a) -> int64_t { return a.stripeMode.load(); };
    auto maxError = [](CxApp& a) -> int64_t { return a.timecodeMaxError.load(); };
    auto stretch = [](CxApp& a) -> int64_t { return a.timeStretchMode(); };
    auto sound = [](CxApp& a) -> int64_t { return a.registry().get(ControlDeckPitchScratchSound, 0); };
    // Values beyond an end are paired with values exactly on it: a lead-in of 600 stays 600 and
    // 100000 becomes 600. 0xFFFFFFFF must also give 600; taken as a signed -1 it would land at the
    // lower end. For the position error, -5 and 0 both rise to 16 and 100000 falls to 256.
    const Case cases[] = {
        {"LeadInTime", Kind::UInt, 100000, 600, leadIn},
        {"LeadInTime", Kind::UInt, 0xFFFFFFFF, 600, leadIn},
        {"LeadInTime", Kind::UInt, 600, 600, leadIn},
        {"EndIndicatorTime", Kind::UInt, 4000000000, 60, endTime},
        {"AutoGainMode", Kind::UInt, 7, 2, gain},
        {"StripeMode", Kind::UInt, 3, 2, stripe},
        {"TimeCodeMaxError", Kind::Int, -5, 16, maxError},
        {"TimeCodeMaxError", Kind::Int, 0, 16, maxError},
        {"TimeCodeMaxError", Kind::Int, 100000, 256, maxError},
        {"TimeCodeMaxError", Kind::Int, 16, 16, maxError},
        {"TimeStretchMode", Kind::UInt, 0, 1, stretch},
        {"TimeStretchMode", Kind::UInt, 9, 3, stretch},
        {"PitchSound", Kind::UInt, 5, 1, sound},
    };
    for (const Case& c : cases) {
        // Names the key and the stored value in a failure, since the checks below are the same
        // lines for each case.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        // Earlier cases leave their corrected values in the folder. That does no harm, because a
        // case writes its own key anew before the run and looks at no other.
        if (c.kind == Kind::Int)
            settingsStore->writeInt(c.name, static_cast<int32_t>(c.stored), false);
        else
            settingsStore->writeUInt(c.name, static_cast<uint32_t>(c.stored), false);
        reopenStore();
        CxApp& app = run();
        EXPECT_EQ(c.field(app), c.taken);
        // The second half of the rule: the corrected value has also been written back, so the next
        // start reads it from the store.
        if (c.kind == Kind::Int) {
            int32_t back = 0;
            settingsStore->readInt(c.name, 0, back, settingsUserScope);
            EXPECT_EQ(back, c.taken);
        } else {
            EXPECT_EQ(storedUInt(c.name), c.taken);
        }
    }
}

TEST_F(PreferencesTest, TheFadeTimeIsMillisecondsInTheStoreAndSecondsInTheEngine) {
    settingsStore->writeUInt("AutoFadeTime", 2500, false);
    reopenStore();
    // 2500 ms in the store are 2.5 s in the engine.
    EXPECT_FLOAT_EQ(run().autoFadeTime(), 2.5f);
    EXPECT_EQ(storedUInt("AutoFadeTime"), 2500u);

    // A value that is no whole number of seconds does not drift from run to run.
    settingsStore->writeUInt("AutoFadeTime", 1234, false);
    reopenStore();
    for (int i = 0; i < 5; ++i)
        run();
    EXPECT_EQ(storedUInt("AutoFadeTime"), 1234u);
}

TEST_F(PreferencesTest, AHandSetFocusLinkIsHonouredAndNeverOverwritten) {
    settingsStore->writeUInt("X-FaderFocusLink", 2, false);
    reopenStore();
    // The steps of run() are made one by one here, because the field has to change between reading
    // and writing.
    CxApp& app = freshApp();
    app.readPreferences();
    EXPECT_EQ(app.crossfaderFocusMode, 2);
    // Set away from the stored 2, so a write of this key would leave 0 in the store and be
    // noticed.
    app.crossfaderFocusMode = 0;
    app.writePreferences();
    reopenStore();
    EXPECT_EQ(storedUInt("X-FaderFocusLink"), 2u);
}

TEST_F(PreferencesTest, TheMachineLevelFillsInWhatTheUserLevelLacks) {
    // The store opened by SetUp lies over the same config folder, so it is released before the
    // temporary stores below write there.
    releaseSettingsStore();
    tree_.makeFolder("machine");
    {
        // Each level is filled through a store of its own with that folder as its user level. Both
        // are closed and gone before the combined store opens the two folders.
        RegistrySettings machine;
        machine.openFolders(tree_.native("machine"), "");
        machine.writeUInt("FontSize", 0, false);
        machine.writeUInt("LeadInTime", 3, false);
        machine.close();
        RegistrySettings user;
        user.openFolders(tree_.native("config"), "");
        user.writeUInt("LeadInTime", 7, false);
        user.close();
    }
    auto* store = new RegistrySettings;
    // The user's folder comes first and the machine's second; values found in the first win.
    store->openFolders(tree_.native("config"), tree_.native("machine"));
    ASSERT_TRUE(setSettingsStore(store));
    CxApp& app = freshApp();
    app.readPreferences();
    // FontSize is only in the machine folder, and its 0 differs from the default 1, so it must
    // have come from there. LeadInTime is in both, and the user's 7 wins over the machine's 3.
    EXPECT_EQ(app.fontSize, 0u);
    EXPECT_EQ(app.leadInTime, 7u);
}

} // namespace
