#pragma once
// What the main window's tests share: the application object without its start-up (its engine, decks and
// control parameters, its resources from the program's own table) as the main module of a headless
// application, with spies on the commands the window and its panels call, a private settings store, and
// the main window made on it.

#include "program/window/BrowserRules.h"
#include "program/window/MainWindow.h"

#include "app/DjApp.h"
#include "collection/testing/TempTree.h"
#include "uia/tests/support/HeadlessApp.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class SpyApp : public DjApp {
public:
    bool open() override { return true; }
    bool startAudio(bool, bool) override { return true; }
    void setLatencyMode(int32_t) override {}
    int32_t latencyMode() override { return 0; }
    void installFolder(Path& out) override { out.clear(); }
    bool personalFolder(std::string&) override { return false; }

    bool saveCollection(bool keepBackups, bool asJob, bool showCancel, const char* caption) override {
        saves.push_back({keepBackups, asJob, showCancel, caption ? caption : ""});
        return true;
    }
    bool handleKey(bool pressed, bool firstPress, int32_t key, int32_t modifiers) override {
        if (realKeys) return DjApp::handleKey(pressed, firstPress, key, modifiers);
        keys.push_back({pressed, firstPress, key, modifiers});
        return true;
    }
    void showCxMonitor() override { ++monitorsShown; }
    void toggleFullscreen() override {
        ++fullscreenToggles;
        fullscreen = !fullscreen;
    }
    bool showPreferences() override {
        ++preferencesShown;
        return true;
    }
    void showAbout(bool altPage) override { abouts.push_back(altPage); }
    void editBpm(int32_t deck) override { bpmEdits.push_back(deck); }
    int32_t loadTrack(int32_t deck, const Path& location, int32_t) override {
        loads.emplace_back(deck, location.fullPath());
        return 1;
    }
    // The window the application shows its lists in and its commands reach (the open that would make one
    // does not run here); null: none.
    AppMainWindow* appWindow() override { return shownWindow; }
    int32_t unloadDeck(int32_t deck) override {
        unloads.push_back(deck);
        return 1;
    }
    // The dialog commands the browser runs, answered as the test sets.
    int32_t showResetDialog() override { return resetAnswer; }
    bool editTracks(const std::vector<Track*>& tracks, bool writeTagsOnOk) override {
        edits.push_back({tracks, writeTagsOnOk});
        return editAnswer;
    }
    void analyseTracks() override { ++analyses; }
    bool importToCollection(bool& includeSubfolders, bool& analyse, bool&) override {
        imports.push_back(includeSubfolders);
        analyse = importAnalyses;
        return importAnswer;
    }
    // The deck's timecode as the real-time block would set it.
    void setTimecodeMode(int32_t deck, TimecodeMode mode) {
        const_cast<DeckAudioState&>(deckAudio(deck)).timecodeMode.store(mode);
    }

    struct Save {
        bool keepBackups, asJob, showCancel;
        std::string caption;
    };
    struct Key {
        bool pressed, firstPress;
        int32_t key, modifiers;
    };
    std::vector<Save> saves;
    std::vector<Key> keys;
    int fullscreenToggles = 0;
    int preferencesShown = 0;
    int monitorsShown = 0;
    // The application's own key handling instead of the record in keys.
    bool realKeys = false;
    std::vector<bool> abouts;
    std::vector<int32_t> bpmEdits;
    std::vector<std::pair<int32_t, std::string>> loads;
    std::vector<int32_t> unloads;
    struct Edit {
        std::vector<Track*> tracks;
        bool writeTags;
    };
    int32_t resetAnswer = 0;
    bool editAnswer = false;
    std::vector<Edit> edits;
    int analyses = 0;
    bool importAnswer = false;
    bool importAnalyses = false;
    std::vector<bool> imports;
    AppMainWindow* shownWindow = nullptr;
};

class MainBrowserPanel;

// The item of the browser's menu with that command chosen, as a click on it reports it; a failure of the
// test when the menu has no such item.
void chooseMenuItem(MainBrowserPanel& panel, browserMenus::Kind kind, int32_t command);

class MainWindowTest : public HeadlessAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The window opened and its settings loaded, as the application's open does.
    void openWindow();
    // A mouse button event sent to the window's view at a point of the window.
    void mouseButton(int32_t x, int32_t y, int32_t button, int32_t action, int32_t modifiers = 0);
    void mouseMove(int32_t x, int32_t y, int32_t modifiers = 0);
    // The rectangle of a form in the window (its slot in the layout).
    Rect formRect(const Form& form);
    // The window's back buffer rendered (whole, or only what changed, as the tick does), and one pixel of it.
    uint32_t pixel(int32_t x, int32_t y, bool whole = true);
    void writeSetting(const char* key, int32_t value);

    TempTree tree;
    SpyApp* spy = nullptr;
    std::unique_ptr<MainWindow> window;

private:
    int32_t previousUpdateMode_ = 0;
};
