#pragma once
// Four of the preferences dialog's five pages (the fifth, the controller mapping, is InputPage.h). Each page
// is a form of its own (Audio 13, Player 28, Appearance 29, Browser 19) that keeps its values in public
// fields while the dialog runs: the application fills the fields before the run, init shows them in the
// controls, the page's listener keeps the fields current as controls are used, and readBack takes the
// remaining controls over when the dialog is accepted. The fields start at the page defaults below.
//
// Only a few controls act on the application at once, through the PreferencesHost: the output level, the
// three folders (with the collection reload they may bring), and the iTunes import. GUI thread only; the
// pages belong to the dialog that holds them.

#include "ui/prefs/PreferencesHost.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"

#include <array>
#include <cstdint>
#include <string>

class AudioPage : public Form, protected ControlListener {
public:
    static constexpr const char* inputOk = "OK";
    static constexpr const char* inputMissing = "Not Responding";
    static constexpr const char* noInputWarning =
        "WARNING: No Inputs, check connections and restart application";
    static constexpr const char* singleInputWarning = "WARNING: Program will run in Single Turntable Mode";

    AudioPage() = default;
    ~AudioPage() override;

    // Listens to the controls and shows the fields; host (not owned) takes the output level at once.
    void init(PreferencesHost* host);
    // The inputs' labels, switches and the warning from the fields; a missing input is not used.
    void refresh();

    // The warning for the number of inputs in use.
    static const char* warningFor(int32_t inputsInUse);

    std::array<bool, 2> inputEnabled = {true, true};
    std::array<bool, 2> inputPresent = {true, true};
    int32_t latencyMode = 0;
    int32_t outputVolume = 255;

    // The page's listener; callers may also drive it as if a control had reported.
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    void showLatency();

    PreferencesHost* host_ = nullptr;
    bool listening_ = false;
};

class PlayerPage : public Form, protected ControlListener {
public:
    PlayerPage() = default;
    ~PlayerPage() override;

    void init();
    // Switches 22, 23 and selector 71.
    void readBack();

    // The lead-in selector's positions 0 .. 128: p seconds up to 10, above that 5 p - 40 (600 s at 128).
    static int32_t leadInSeconds(int32_t position);
    static int32_t leadInPosition(int32_t seconds);

    bool pitchSound = true;
    bool resetPitchOnPause = true;
    int32_t autoGainMode = 0;
    int32_t leadInTime = 2;
    int32_t endIndicatorTime = 10;
    int32_t timecodeMaxError = 112;
    bool timecodeErrorAdjust = true;
    int32_t timeStretchMode = 1;
    int32_t needlePosition = 40;
    // Medium and High time stretching need the running engine.
    bool engineRunning = false;

    // The page's listener; callers may also drive it as if a control had reported.
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    void showChoices();
    void showEndTime();
    void showLeadIn();

    bool listening_ = false;
};

class AppearancePage : public Form, protected ControlListener {
public:
    AppearancePage() = default;
    ~AppearancePage() override;

    void init();
    void readBack();

    bool startupFullScreen = false;
    bool hidePitch = true;
    int32_t waveMode = 0;
    int32_t fontSize = 0;
    int32_t stripeMode = 0;
    bool timeDisplayHundredths = false;
    int32_t fullscreenMode = 255;

    // The page's listener; callers may also drive it as if a control had reported.
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    void showChoices();

    bool listening_ = false;
};

class BrowserPage : public Form, protected ControlListener {
public:
    // The browser's columns 1 .. 22 (0, the play order, is not offered).
    static constexpr int32_t columnCount = 22;
    static constexpr int32_t layoutSize = columnCount + 1;
    static constexpr int32_t visibleWidth = 44;
    static constexpr int32_t nameWidth = 284;
    static constexpr const char* visibleMark = "   X";
    static constexpr const char* itunesFileName = "iTunes Music Library.xml";
    static constexpr const char* itunesError = "Error loading ITunes database.";
    static constexpr const char* reloadQuestion = "Reload Collection from new location ?";

    // One row of the column list.
    struct ColumnRow {
        int32_t column = 0; // browser column number 1 .. 22
        bool visible = true;
    };

    BrowserPage();
    ~BrowserPage() override;

    void init(PreferencesHost* host);
    // Switches 80, 81, 82, the tag-mode radios and the iTunes controls.
    void readBack();

    // layout[1 .. 22]: the column's 1-based display position, -1 hidden (index 0 unused). Hidden rows go to
    // the end of the list, the first hidden column last.
    void setColumns(const int32_t layout[layoutSize]);
    void getColumns(int32_t layout[layoutSize]) const;
    // A click flips a row's visibility; a drag moves a row to another position (the others keep their order).
    void flipColumn(int32_t row);
    void moveColumn(int32_t from, int32_t to);
    const std::array<ColumnRow, columnCount>& columnRows() const { return rows_; }
    // The browser column's name as the list shows it.
    static const char* columnName(int32_t column);

    // "%i min", or "off" for 0.
    static std::string autosaveText(int32_t minutes);

    float autosaveMinutes = 15.0f;
    Path itunesLibrary;
    bool itunesImportOnStartup = false;
    bool itunesIncludePlaylists = false;
    bool itunesOnlyAddNew = true;
    bool playlistResortingCheck = false;
    bool syncPlaylists = true;
    bool disableExplorerTagReading = false;
    int32_t id3TagMode = 0;

    // The page's listener; callers may also drive it as if a control had reported.
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    void showColumns();
    void showTagMode();
    void showAutosave();
    void chooseFolder(PreferencesHost::Folder which);
    void browseItunes();
    void importNow();

    PreferencesHost* host_ = nullptr;
    std::array<ColumnRow, columnCount> rows_;
    int32_t dragRow_ = -1;
    bool listening_ = false;
};
