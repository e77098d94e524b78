#pragma once
// The browser as the main window holds it: the track browser (BrowserPanel) with its context menus, the
// form's command switches, the commands the main window forwards that change lists (delete, add to the deck
// playlist) and drag and drop within the browser and from the desktop. GUI thread only; made and loaded by
// the main window, which owns it.

#include "program/window/BrowserPanel.h"
#include "program/window/BrowserRules.h"

#include "uia/src/PathList.h"

#include <cstdint>

class DjApp;

class MainBrowserPanel : public BrowserPanel {
public:
    explicit MainBrowserPanel(DjApp& app);
    ~MainBrowserPanel() override;

    // The root is titled "Playlists" here, then BrowserPanel::buildTree.
    void buildTree() override;

    // Commands the main window forwards that change lists.
    void deleteSelection(int32_t erase);
    void addSelectionAsNext();
    void addSelectionAtEnd();
    void addSelectionToPlaylist(bool asNext);

    // ---- Menus and commands, drag and drop: members below this line (up to the end marker) ----

    // The context menus (one per list kind and tree node kind, and the search history) and the listeners
    // of the command switches; once, after the form is loaded (buildTree).
    void buildMenus();
    PopupMenu* menu(browserMenus::Kind kind) const;
    // Also shows the preview deck's play and seek state on the pre-listen switches.
    void refresh(bool force) override;
    // Also enables the "analyse" switch for the lists it can analyse.
    void showList(int32_t index, Playlist* playlist) override;

    // Runs a menu item's command (browserMenus::Command).
    void runCommand(int32_t command);
    void editSelection();
    // Imports into the collection after the "Collection Import" dialog: the explorer folder of the tree's
    // node (all) or every fixed volume, the source list's rows, or the shown list's selection (all: every
    // row).
    void addToCollection(const Track& defaults, bool all, Playlist* source);
    void readSelectedTags();
    void writeSelectedTags();
    void relocateSelection();
    void resetList();
    void clearPlayMarks();
    void jumpToDeckTrack(int32_t deck);
    void saveShownList();
    void togglePreview();
    void seekPreview(const void* data);
    // Below "Playlists": a new file next to the tree's node (name: the offered name, null "New Playlist"),
    // renaming and deleting the file of the node, renaming a case. newPlaylistFile is true when the new
    // file's node was found.
    bool newPlaylistFile(const char* name);
    void renamePlaylistFile();
    void deletePlaylistFile();
    void renameCase();
    // The iTunes library read again with its playlists; the "Playlists" branch closes to be read anew.
    void updateItunesPlaylists();

    // Drag and drop within the browser and from the desktop (BrowserDragDrop.cpp).
    void startListDrag();
    void startTreeDrag();
    bool canDropOnList(uint32_t type, int32_t row);
    bool dropOnList(uint32_t type, const void* payload, int32_t row);
    bool canDropOnTree(uint32_t type, TreeNode* node);
    bool dropOnTree(uint32_t type, const void* payload, TreeNode* node);

protected:
    // Menus, the command switches, the right button on rows and nodes, drags; the rest goes to
    // BrowserPanel.
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    bool onListMouse(const void* data);
    bool onTreeMouse(const void* data);
    void popupMenu(browserMenus::Kind kind, int32_t x, int32_t y);
    void popupHistory();
    void rebuildAfterListChange();
    // The tree node the folder of a playlist location shows, made current with its children rebuilt.
    TreeNode* openPlaylistFolder(const Path& folder);
    void addDroppedTracks(Playlist& tracks, bool select, int32_t row);

    bool previewTracking_ = false;
    // The payload of the browser's own drags: empty, kept by the panel.
    PathList dragPayload_;
    // ---- end of menus and commands, drag and drop ----
};
