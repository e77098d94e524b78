// The preferences command's two halves on the application object: the pages filled from the preferences
// and the application's state, and an accepted dialog applied in its fixed order (each step is watched
// from the calls the application makes, with what was already stored at that moment).

#include "collection/testing/TempTree.h"

#include "app/CxApp.h"
#include "app/PlainMainWindow.h"

#include "ui/prefs/InputPage.h"
#include "ui/prefs/PreferencePages.h"

#include "collection/TagAccess.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/RegistrySettings.h"
#include "gp/src/Common/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The window keeps a reference to the application and the application holds the window by value,
// so the window methods that look into the spy are defined further down, once both classes are
// complete.
class SpyApp;

// The window's part of the exchange: the needle, the columns and the font size.
class SpyWindow : public PlainMainWindow {
public:
    SpyWindow(CxApp& app, SpyApp& spy) : PlainMainWindow(app), spy_(spy) {}

    int32_t needlePosition() const override { return needle; }
    void setNeedlePosition(int32_t position) override;
    void browserColumns(int32_t layout[23]) const override {
        for (int32_t c = 0; c < 23; ++c)
            layout[c] = columns[size_t(c)];
    }
    void setBrowserColumns(const int32_t layout[23]) override;
    void setFontSize(int32_t size) override;

    int32_t needle = 55;
    // Stays -1 until the needle is set, then holds the pitch sound that was stored at that moment.
    int32_t pitchAtNeedle = -1;
    // The index is a column and the value its place on screen, with -1 for a hidden column. The
    // start value shows all 23 in their natural order.
    std::vector<int32_t> columns = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};

private:
    SpyApp& spy_;
};

class SpyApp : public CxApp {
public:
    // The window is constructed before latency, steps and watchOrder, so the SpyWindow constructor
    // may only bind its references and must not record a step.
    SpyApp() : window(*this, *this) {}

    AppMainWindow* appWindow() override { return &window; }
    // No audio is started: the call is recorded and the two choices are copied to inputEnabled, so
    // that the next fill of the pages sees them as the current state.
    bool startAudio(bool useA, bool useB) override {
        step("startAudio");
        if (watchOrder) {
            EXPECT_EQ(autoSaveInterval, 0) << "the inputs come first";
        }
        inputEnabled[0] = useA;
        inputEnabled[1] = useB;
        return true;
    }
    void setLatencyMode(int32_t mode) override {
        step("latency");
        latency = mode;
    }
    int32_t latencyMode() override { return latency; }
    // The checks expect the dialog's values, pitch sound 0 and lead-in 37, to be stored already
    // when the mute state is set.
    void setMuted(bool on) override {
        step(on ? "mute" : "unmute");
        if (!watchOrder) return;
        EXPECT_EQ(registry().get(ControlDeckPitchScratchSound, 0), 0) << "the pitch sound before the unmute";
        EXPECT_EQ(leadInTime, 37u);
    }

    void step(const std::string& name) { steps.push_back(name); }

    SpyWindow window;
    int32_t latency = 0;
    std::vector<std::string> steps;
    // The spies check what was stored at each step (the first apply of a test only).
    bool watchOrder = true;
};

// These checks do not depend on watchOrder: a second apply of the same pages still carries lead-in
// 37 and the error adjustment off.
void SpyWindow::setNeedlePosition(int32_t position) {
    spy_.step("needle");
    needle = position;
    EXPECT_EQ(spy_.leadInTime, 37u) << "the player values are stored before the needle";
    EXPECT_FALSE(spy_.timecodeErrorAdjust);
    // The test stores 1 beforehand and the page asks for 0, so reading 1 here proves that the
    // pitch sound has not been applied yet.
    pitchAtNeedle = spy_.registry().get(ControlDeckPitchScratchSound, 0);
}

void SpyWindow::setBrowserColumns(const int32_t layout[23]) {
    spy_.step("columns");
    // The layout is taken over before the early return, so browserColumns gives the applied
    // columns back when the pages are filled again.
    columns.assign(layout, layout + 23);
    if (!spy_.watchOrder) return;
    EXPECT_EQ(spy_.autoSaveInterval, 25) << "the autosave before the columns";
    EXPECT_FALSE(spy_.itunesEnabled) << "the iTunes switches after them";
}

// The values show how far the apply has come: the wave mode is already the dialog's 1, while the
// lead-in is still the default 5 and not yet the dialog's 37.
void SpyWindow::setFontSize(int32_t size) {
    spy_.step("font");
    if (!spy_.watchOrder) return;
    EXPECT_EQ(size, 2);
    EXPECT_TRUE(spy_.itunesEnabled);
    EXPECT_EQ(spy_.controllerMapping().entry(0).key, 'K') << "the mapping is merged before the appearance";
    EXPECT_EQ(spy_.waveMode, 1u);
    EXPECT_FALSE(spy_.timeDisplayHundredths) << "stored with the player values, after the font";
    EXPECT_EQ(spy_.leadInTime, 5u);
}

class PreferencesApplyTest : public ::testing::Test {
protected:
    // The environment is set before gpInit, and the application is made last, when the settings
    // store over the private folder is in place.
    void SetUp() override {
        setenv("SELVANECX_PLATTERBOX", "sim", 1);
        setenv("HOME", tree_.native("").c_str(), 1);
        tree_.makeFolder("config");
        ASSERT_TRUE(gpInit(gpVersion, gpBuild));
        auto* store = new RegistrySettings;
        store->openFolders(tree_.native("config"), "");
        ASSERT_TRUE(setSettingsStore(store));
        app_ = std::make_unique<SpyApp>();
    }
    // The order is the reverse of SetUp: the application goes while its store and the gp library
    // still exist.
    void TearDown() override {
        app_.reset();
        releaseSettingsStore();
        gpExit();
    }

    TempTree tree_;
    std::unique_ptr<SpyApp> app_;
    AudioPage audio;
    PlayerPage player;
    InputPage input;
    AppearancePage appearance;
    BrowserPage browser;
    // The set refers to the five pages above, so what a test changes in audio or browser is what
    // applyPreferencePages reads.
    PreferencePageSet pages{audio, player, input, appearance, browser};
};

TEST_F(PreferencesApplyTest, PagesAreFilledFromTheApplication) {
    SpyApp& app = *app_;
    app.leadInTime = 37;
    app.autoSaveInterval = 10;
    app.fontSize = 2;
    app.hidePitch = false;
    app.timecodeErrorAdjust = false;
    app.inputEnabled[1] = false;
    app.latency = 2;
    app.outputVolume = 77;
    // Two hidden columns in the middle: column 5 then stands at place 3. The gap has to reach the
    // page as it is, without being renumbered.
    app.window.columns = {0, 1, 2, -1, -1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    app.controllerMapping().entry(1).key = 'J';
    app.fillPreferencePages(pages);
    EXPECT_EQ(player.leadInTime, 37);
    EXPECT_EQ(player.needlePosition, 55);
    EXPECT_FALSE(player.timecodeErrorAdjust);
    EXPECT_EQ(browser.autosaveMinutes, 10.0f);
    EXPECT_EQ(appearance.fontSize, 2);
    EXPECT_FALSE(appearance.hidePitch);
    EXPECT_FALSE(audio.inputEnabled[1]);
    EXPECT_FALSE(audio.inputPresent[0]) << "no channel started in this test";
    EXPECT_EQ(audio.latencyMode, 2);
    EXPECT_EQ(audio.outputVolume, 77);
    // An assertion that ends the test, since the entry read next needs a mapping that was really
    // filled.
    ASSERT_EQ(input.mapping().count(), app.controllerMapping().count());
    EXPECT_EQ(input.mapping().entry(1).key, 'J');
    int32_t layout[BrowserPage::layoutSize];
    browser.getColumns(layout);
    EXPECT_EQ(layout[3], -1);
    EXPECT_EQ(layout[4], -1);
    EXPECT_EQ(layout[5], 3);
    EXPECT_TRUE(app.steps.empty()) << "filling applies nothing";
}

TEST_F(PreferencesApplyTest, AnAcceptedDialogIsAppliedInItsOrder) {
    SpyApp& app = *app_;
    // Starts the pitch sound at 1, so that the page's false is a visible change from 1 to 0 whose
    // moment the spies can tell.
    app.registry().set(ControlDeckPitchScratchSound, 0, 1, true, true);
    app.fillPreferencePages(pages);
    audio.inputEnabled = {true, false};
    audio.latencyMode = 1;
    browser.autosaveMinutes = 25.9f;
    browser.itunesImportOnStartup = true;
    browser.id3TagMode = 2;
    // Index 0 on the page is column 1 of the layout. Hiding it turns 0, 1, 2 into 0, -1, 1: the
    // columns behind it close up by one place.
    browser.flipColumn(0);
    input.mapping().entry(0).key = 'K';
    appearance.fontSize = 2;
    appearance.waveMode = 1;
    appearance.timeDisplayHundredths = true;
    player.leadInTime = 37;
    player.timecodeErrorAdjust = false;
    player.needlePosition = 70;
    player.pitchSound = false;
    app.applyPreferencePages(pages);

    EXPECT_EQ(app.steps,
              (std::vector<std::string>{"startAudio", "latency", "columns", "font", "needle", "unmute"}));
    EXPECT_EQ(app.autoSaveInterval, 25) << "whole minutes";
    EXPECT_EQ(app.window.columns[1], -1) << "Title hidden";
    EXPECT_EQ(app.window.columns[2], 1);
    EXPECT_EQ(id3WriteMode.load(), 2);
    EXPECT_EQ(app.window.needle, 70);
    EXPECT_EQ(app.window.pitchAtNeedle, 1) << "the pitch sound is set after the needle";
    EXPECT_TRUE(app.timeDisplayHundredths);
    EXPECT_EQ(app.fontSize, 2u);

    // Nothing changed: the audio is neither restarted nor re-latched, the font stays.
    app.steps.clear();
    // The order checks rely on the values before the first apply, such as an autosave interval of
    // 0, which is now 25.
    app.watchOrder = false;
    app.fillPreferencePages(pages);
    app.applyPreferencePages(pages);
    EXPECT_EQ(app.steps, (std::vector<std::string>{"columns", "needle", "unmute"}));
    // The tag mode is shared by the whole process and not part of the application object, so it is
    // put back to 1 for the tests that follow.
    id3WriteMode.store(1);
}

} // namespace
