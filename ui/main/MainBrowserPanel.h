#pragma once
// The browser part of the main window (form 17): the area below the decks that holds the tree of lists and
// the track list, and the handle (control 5) that resizes the window. The main window forwards its list and
// selection commands here. The browser's lists, tree, columns and menus are not built yet: this panel keeps
// what the main window tells it (the list shown, whether the cases are shown) and carries the commands out
// as far as they reach without a browser (none of them changes a list). GUI thread only; made and loaded by
// the main window, which owns it.

#include "gp/src/Common/VolumeListener.h"
#include "xgl/src/Form.h"

#include <cstdint>

class DjApp;
class Playlist;

class MainBrowserPanel : public Form {
public:
    explicit MainBrowserPanel(DjApp& app) : app_(app) {}

    // Once the form is loaded: the tree of lists.
    void buildTree() {}
    // Brings the shown rows up to date (every tick; with force every row).
    void refresh(bool) {}
    void showList(int32_t index, Playlist* list) {
        shownIndex_ = index;
        shown_ = list;
    }
    void showCases(bool on) { casesShown_ = on; }
    void updateCaseNames() {}
    void resetColumnWidths() {}
    void loadColumns() {}
    void storeColumns() {}
    void focusSearch() {}
    void loadSelectedTrack(int32_t) {}
    void prelistenTrack(int32_t) {}
    void selectUp(bool, bool) {}
    void selectDown(bool, bool) {}
    void selectTop(bool) {}
    void selectEnd(bool) {}
    void moveSelectionUp() {}
    void moveSelectionDown() {}
    void deleteSelection(int32_t) {}
    void addSelectionAsNext() {}
    void addSelectionAtEnd() {}
    void driveChanged(VolumeChange, const Volume&) {}

    int32_t shownIndex() const { return shownIndex_; }
    Playlist* shownList() const { return shown_; }
    bool casesShown() const { return casesShown_; }
    DjApp& app() const { return app_; }

private:
    DjApp& app_;
    int32_t shownIndex_ = -1;
    Playlist* shown_ = nullptr;
    bool casesShown_ = true;
};
