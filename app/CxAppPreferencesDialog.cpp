// The preferences dialog and the controller learn dialog as application commands: the pages are filled from
// the preferences and the application's state, the dialog runs, and an accepted dialog is applied in a
// fixed order. What the pages do at once (output level, folders, collection reload, iTunes import, the
// controller file choosers) reaches the application through the adapter below. GUI thread.

#include "app/CxApp.h"

#include "app/AppDialogOwner.h"
#include "app/AppFileTypes.h"

#include "ui/prefs/PreferencesDialog.h"
#include "ui/src/AppDialogs.h"

#include "collection/CollectionFileTypes.h"
#include "collection/TagAccess.h"
#include "collection/itunes/ItunesImport.h"
#include "engine/controls/ControlId.h"
#include "uia/src/FileSelector.h"
#include "uia/src/WindowSpec.h"

#include <algorithm>

namespace {

// What the pages do through this adapter takes effect at once and is not undone by Cancel: a
// cancelled dialog only skips applyPreferencePages. It holds a reference to the application, which
// therefore has to outlive it.
class AppPreferencesHost : public PreferencesHost {
public:
    explicit AppPreferencesHost(CxApp& app) : app_(app) {}

    void setOutputVolume(int32_t volume) override { app_.setOutputVolume(std::clamp(volume, 0, 255)); }

    // Lets the user pick one of the three folders. The chooser works on a copy, so a cancelled
    // choice or an empty result leaves the application's path as it was.
    bool chooseAppFolder(Folder which, const std::string& prompt) override {
        Path& folder = which == CollectionFolder ? app_.collectionFolder
                       : which == MusicFolder    ? app_.musicFolder
                                                 : app_.playlistsFolder;
        Path chosen = folder;
        if (!app_.chooseDirectory(prompt, chosen)) return false;
        // The full path stands in when the chosen path has no folder part.
        const std::string text = chosen.folder().empty() ? chosen.fullPath() : chosen.folder();
        if (text.empty()) return false;
        // For the collection only the folder part is exchanged and the rest of the path is kept;
        // the other two paths are cleared and built anew from the text.
        if (which == CollectionFolder) {
            folder.setFolder(text);
        } else {
            folder.clear();
            folder.assign(text);
        }
        // The main window is told only about the playlists folder, and only after the new path is
        // in place.
        if (which == PlaylistsFolder)
            if (AppMainWindow* window = app_.appWindow()) window->playlistsFolderChanged();
        return true;
    }

    void reloadCollection() override { app_.loadCollection(); }

    int32_t showMessage(const std::string& text, int32_t buttonSet) override {
        return app_.showMessage(text, buttonSet, 0, false);
    }

    bool chooseFolder(const std::string& prompt, Path& folder) override {
        return app_.chooseDirectory(prompt, folder);
    }

    // Imports straight into the live collection, with the same playlists folder and file type that
    // LoadCollectionJob uses at the start.
    bool importItunes(const Path& library, bool includePlaylists, bool onlyAddNew) override {
        return importItunesLibrary(library, app_.collection(), includePlaylists, onlyAddNew,
                                   app_.playlistsFolder, qxlPlaylistFileType);
    }

    // Asks for a controller settings file, starting in the program's own folder. The caller's path
    // is written only after the selector was accepted; without a main window there is no frame to
    // run it on, and the answer is false.
    bool chooseControllerFile(bool save, Path& file) override {
        AppMainWindow* window = app_.appWindow();
        if (!window) return false;
        FileSelector selector;
        selector.addFileType(appFileTypes.ksv);
        selector.setDefaultFileType(appFileTypes.ksv);
        Path start;
        app_.installFolder(start);
        selector.setInitialPath(start);
        if (!selector.run(save ? FileSelectorSave : FileSelectorOpen, &window->frame())) return false;
        file = selector.result();
        // When saving, a typed name "deck" becomes "deck.ksv", while a name that already has an
        // extension keeps it.
        if (save && file.extension().empty()) file.setExtension("ksv", false);
        file.setType(appFileTypes.ksv);
        return true;
    }

private:
    CxApp& app_;
};

WindowSpec titled(const char* title) {
    WindowSpec spec;
    spec.setTitle(title);
    return spec;
}

} // namespace

// Copies the live state into the pages, which then work on their own values until
// applyPreferencePages brings them back. Values held by the main window, such as the needle
// position and the browser columns, are filled only when there is a window; otherwise the pages
// keep their own defaults.
void CxApp::fillPreferencePages(PreferencePageSet pages) {
    AudioPage& audio = pages.audio;
    for (int32_t i = 0; i < 2; ++i) {
        audio.inputEnabled[size_t(i)] = inputEnabled[i].load();
        audio.inputPresent[size_t(i)] = channelPresent(i);
    }
    audio.latencyMode = latencyMode();
    // Limited while still unsigned, so a stored value too large for int32_t shows as 255 and not
    // as a negative number. The lead-in and end indicator times below are capped the same way: a
    // lead-in of 700 shows as 600.
    audio.outputVolume = static_cast<int32_t>(std::min<uint32_t>(outputVolume, 255));

    PlayerPage& player = pages.player;
    player.pitchSound = registry().get(ControlDeckPitchScratchSound, 0) != 0;
    player.autoGainMode = static_cast<int32_t>(autoGainMode);
    player.resetPitchOnPause = resetPitchOnPause;
    player.leadInTime = static_cast<int32_t>(std::min<uint32_t>(leadInTime, 600));
    player.endIndicatorTime = static_cast<int32_t>(std::min<uint32_t>(endIndicatorTime, 60));
    player.timecodeMaxError = timecodeMaxError;
    player.timecodeErrorAdjust = timecodeErrorAdjust;
    player.timeStretchMode = timeStretchMode();
    player.engineRunning = isRunning();
    if (AppMainWindow* window = appWindow()) player.needlePosition = window->needlePosition();

    BrowserPage& browser = pages.browser;
    browser.autosaveMinutes = static_cast<float>(autoSaveInterval);
    int32_t layout[BrowserPage::layoutSize] = {};
    if (AppMainWindow* window = appWindow()) {
        window->browserColumns(layout);
        browser.setColumns(layout);
    }
    browser.itunesLibrary = itunesLibrary;
    browser.itunesImportOnStartup = itunesEnabled;
    browser.itunesIncludePlaylists = itunesPlaylistsEnable;
    browser.itunesOnlyAddNew = itunesOnlyAddNew;
    browser.playlistResortingCheck = playlistResortingSecurityCheck;
    browser.syncPlaylists = syncPlaylists;
    browser.disableExplorerTagReading = disableMp3TagReadingInExplorer;
    browser.id3TagMode = id3WriteMode.load();

    // The page gets its own mapping to edit, so the live one stays untouched until the dialog is
    // accepted.
    pages.input.mapping().merge(controllerMapping(), true);

    AppearancePage& appearance = pages.appearance;
    appearance.waveMode = static_cast<int32_t>(waveMode);
    appearance.fontSize = static_cast<int32_t>(fontSize);
    appearance.startupFullScreen = startupFullScreen;
    appearance.stripeMode = static_cast<int32_t>(stripeMode);
    appearance.timeDisplayHundredths = timeDisplayHundredths;
    appearance.hidePitch = hidePitch;
    appearance.fullscreenMode = static_cast<int32_t>(fullscreenMode);
}

// Brings accepted values back. Settings with a costly or audible effect, such as the audio start,
// latency, font size and time stretch, are compared first and passed on only when they differ;
// plain fields are simply overwritten.
void CxApp::applyPreferencePages(PreferencePageSet pages) {
    const AudioPage& audio = pages.audio;
    if (audio.inputEnabled[0] != inputEnabled[0].load() || audio.inputEnabled[1] != inputEnabled[1].load())
        startAudio(audio.inputEnabled[0], audio.inputEnabled[1]);
    if (audio.latencyMode != latencyMode()) setLatencyMode(audio.latencyMode);

    BrowserPage& browser = pages.browser;
    // The page holds minutes as a float and the cast drops the fraction: 2.9 becomes 2.
    autoSaveInterval = static_cast<int32_t>(browser.autosaveMinutes);
    int32_t layout[BrowserPage::layoutSize] = {};
    browser.getColumns(layout);
    if (AppMainWindow* window = appWindow()) window->setBrowserColumns(layout);
    itunesLibrary = browser.itunesLibrary;
    itunesEnabled = browser.itunesImportOnStartup;
    itunesPlaylistsEnable = browser.itunesIncludePlaylists;
    itunesOnlyAddNew = browser.itunesOnlyAddNew;
    playlistResortingSecurityCheck = browser.playlistResortingCheck;
    syncPlaylists = browser.syncPlaylists;
    disableMp3TagReadingInExplorer = browser.disableExplorerTagReading;
    // Held to the modes 0 to 2, so a 5 from the page would be stored as 2. The field is atomic and
    // is therefore written with store.
    id3WriteMode.store(std::clamp(browser.id3TagMode, 0, 2));

    controllerMapping().merge(pages.input.mapping(), true);

    const AppearancePage& appearance = pages.appearance;
    waveMode = static_cast<uint32_t>(appearance.waveMode);
    startupFullScreen = appearance.startupFullScreen;
    stripeMode = static_cast<uint32_t>(appearance.stripeMode);
    hidePitch = appearance.hidePitch;
    fullscreenMode = static_cast<uint32_t>(appearance.fullscreenMode);
    // fontSize is unsigned and the page's value signed, hence the cast before comparing. The
    // window is asked to change its font only when the size really differs.
    if (static_cast<uint32_t>(appearance.fontSize) != fontSize) {
        fontSize = static_cast<uint32_t>(appearance.fontSize);
        if (AppMainWindow* window = appWindow()) window->setFontSize(appearance.fontSize);
    }
    timeDisplayHundredths = appearance.timeDisplayHundredths;

    const PlayerPage& player = pages.player;
    resetPitchOnPause = player.resetPitchOnPause;
    autoGainMode = static_cast<uint32_t>(player.autoGainMode);
    leadInTime = static_cast<uint32_t>(player.leadInTime);
    endIndicatorTime = static_cast<uint32_t>(player.endIndicatorTime);
    timecodeMaxError = player.timecodeMaxError;
    timecodeErrorAdjust = player.timecodeErrorAdjust;
    // The needle position lives in the main window, with no copy among the application's fields
    // here, so without a window the page's value is dropped.
    if (AppMainWindow* window = appWindow()) window->setNeedlePosition(player.needlePosition);
    if (player.timeStretchMode != timeStretchMode()) setTimeStretchMode(player.timeStretchMode);
    // The registry holds this switch as a number, 1 for on and 0 for off, and fillPreferencePages
    // reads it back as "not 0".
    registry().set(ControlDeckPitchScratchSound, 0, player.pitchSound ? 1 : 0, true, true);
    setMuted(false);
    registerShellFileTypes();
}

// The owner and the host are built before the dialog, which uses both, and so are destroyed after
// it. The page set only refers to pages inside the dialog, so it must not be used once the dialog
// is gone.
bool CxApp::showPreferences() {
    AppDialogOwner owner(*this);
    AppPreferencesHost host(*this);
    PreferencesDialog dialog(owner.site(), &host);
    PreferencePageSet pages{dialog.audioPage(), dialog.playerPage(), dialog.inputPage(),
                            dialog.appearancePage(), dialog.browserPage()};
    fillPreferencePages(pages);
    // A result of 1 means OK; with any other, the values in the pages are dropped.
    if (dialog.run(titled(PreferencesDialog::title)) != 1) return false;
    applyPreferencePages(pages);
    return true;
}

// Fills and applies nothing but the mapping, so no other preference can change here. As in
// showPreferences, the host has to outlive the dialog.
void CxApp::showControllerLearn() {
    AppDialogOwner owner(*this);
    AppPreferencesHost host(*this);
    LearnDialog dialog(owner.site(), &host);
    dialog.page().mapping().merge(controllerMapping(), true);
    if (dialog.run(titled(LearnDialog::title)) != 1) return;
    controllerMapping().merge(dialog.page().mapping(), true);
}
