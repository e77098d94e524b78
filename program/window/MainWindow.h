#pragma once
// The program's main window: a frame showing a LayoutPanel with three rows of forms, the header across the
// top, the two deck panels side by side and the browser filling the rest. It drives what the program shows:
// every 40 ms tick refreshes both decks and the browser and counts towards the collection's automatic save.
// Key presses go to the application's key handling, tracks dropped on a deck (from the browser or the
// desktop) load into it, the browser's corner handle resizes the window (at least 800 x 540), the position
// and size are kept in the settings, and a quit is refused while live mode is on; half of its operations
// are the browser's, forwarded.
//
// Made by the application's open through the installed maker (installMainWindowMaker) and deleted by its
// shut-down; the application outlives it. GUI thread only. The window owns its layout panel (through the
// site) and embeds its panels.

#include "program/window/DeckPanel.h"
#include "program/window/HeaderPanel.h"
#include "program/window/LayoutPanel.h"
#include "program/window/MainBrowserPanel.h"

#include "app/AppMainWindow.h"
#include "uia/src/MainFrame.h"
#include "xgl/src/ControlListener.h"
#include "xgl/src/FormViewSite.h"

#include <cstdint>

class DjApp;

class MainWindow : public FormViewSite, public MainFrame, public AppMainWindow, private ControlListener {
public:
    static constexpr int32_t minimumWidth = 800;
    static constexpr int32_t minimumHeight = 540;
    // Stored sizes beyond this are taken at it: the back buffer is one picture of the whole window.
    static constexpr int32_t maximumSide = 4096;
    static constexpr int32_t browserMinimumHeight = 120;

    explicit MainWindow(DjApp& app);
    ~MainWindow() override;

    // FormViewSite: the frame itself shows the view.
    Window* window() override { return this; }

    // AppMainWindow.
    bool open() override;
    void loadSettings() override;
    void saveSettings() override;
    void setFontSize(int32_t size) override;
    bool canQuit() override;
    void showList(int32_t index, Playlist* list) override;
    void driveChanged(VolumeChange change, const Volume& volume) override;
    Window& frame() override { return *this; }
    FormViewSite* dialogSite() override { return this; }
    void layoutSize(int32_t& width, int32_t& height) override {
        width = width_;
        height = height_;
    }
    // The layout at a new size, kept within the limits.
    void resizeLayout(int32_t width, int32_t height) override;

    // The frame's events: keys, the tick, drops on the decks, the close request (see the .cpp).
    bool handleEvent(int32_t id, void* data) override;
    // A drag shows its own cursor until it ends.
    void resetCursor() override;

    // Loads the four panels into the layout and shows them.
    void buildPanels();
    // The periodic refresh (force: everything shown again). Nothing before the panels are built.
    void update(bool force);
    void showCases(bool on);
    bool casesShown() const { return casesShown_; }
    void updateCaseNames() override { browser_.updateCaseNames(); }
    void playlistsFolderChanged() override { browser_.playlistsFolderChanged(); }
    void resetColumnWidths() { browser_.resetColumnWidths(); }
    void focusSearch() override { browser_.focusSearch(); }
    void loadSelectedTrack(int32_t deck) override { browser_.loadSelectedTrack(deck); }
    void prelistenTrack(int32_t row) override { browser_.prelistenTrack(row); }
    void selectUp(bool page, bool extend) override { browser_.selectUp(page, extend); }
    void selectDown(bool page, bool extend) override { browser_.selectDown(page, extend); }
    void selectTop(bool extend) override { browser_.selectTop(extend); }
    void selectEnd(bool extend) override { browser_.selectEnd(extend); }
    void moveSelectionUp() override { browser_.moveSelectionUp(); }
    void moveSelectionDown() override { browser_.moveSelectionDown(); }
    void deleteSelection() override { browser_.deleteSelection(0); }
    void addSelectionToPlaylist(bool asNext) override;
    // The needle setting 0 .. 100 of both decks; read from deck A.
    void setNeedlePosition(int32_t setting) override;
    int32_t needlePosition() const override { return deckA_.needlePosition(); }
    // The browser's column layout, as the preferences page exchanges it.
    void browserColumns(int32_t layout[23]) const override;
    void setBrowserColumns(const int32_t layout[23]) override;

    LayoutPanel& layout() { return *layout_; }
    HeaderPanel& header() { return header_; }
    DeckPanel& deck(int32_t index) { return index == 1 ? deckB_ : deckA_; }
    MainBrowserPanel& browser() { return browser_; }
    bool isVisible() const { return visible_; }
    int32_t autoSaveCounter() const { return autoSaveCounter_; }
    int32_t storedX() const { return x_; }
    int32_t storedY() const { return y_; }

private:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;
    // The site's own handling: the frame's, the tick timer and the back buffer, then the view.
    bool defaultHandling(int32_t id, void* data);
    void countAutoSave();
    // The browser's refresh, skipped while a job's work runs and forced after it.
    void refreshBrowser(bool force);
    // The deck panel under a point of the window, -1 when none.
    int32_t deckAt(int32_t x, int32_t y);
    bool handleDrop(void* data);

    DjApp& app_;
    LayoutPanel* layout_;
    int32_t x_ = -1;
    int32_t y_ = -1;
    bool dragging_ = false;
    int32_t pressWidth_ = 0;
    int32_t pressHeight_ = 0;
    int32_t pressX_ = 0;
    int32_t pressY_ = 0;
    int32_t width_ = minimumWidth;
    int32_t height_ = minimumHeight;
    int32_t autoSaveCounter_ = 0;
    bool visible_ = false;
    bool casesShown_ = true;
    HeaderPanel header_;
    DeckPanel deckA_;
    DeckPanel deckB_;
    MainBrowserPanel browser_;
    Timer* timer_ = nullptr;
    bool browserRefreshOwed_ = false;
};

// Makes the application's open build this window instead of the plain frame.
void installMainWindowMaker();
