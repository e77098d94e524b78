#pragma once
// The track browser (form 17): at the left a tree of everything the user can browse (the deck playlist,
// the search results, the collection and its artists, albums, labels and genres, the file system, the
// playlist files, the audio CDs and the nine cases), at the right the List of the tracks of the one list
// that is shown, and a small pre-listen strip (play switch, seek bar and the preview track's wave).
//
// The application owns every list; the panel never owns the one it shows. Which list is shown is the
// application's list index (AppCore::selectList), which calls showList back. The panel mirrors the
// selection between the List and the Playlist, redraws the rows the list reports changed (refresh, every
// tick), carries out the navigation commands the main window forwards and loads tracks into the decks and
// the preview deck. A playlist file shown from the "Playlists" tree is written back when its node is left,
// only when it was read and has changed since.
//
// Threads: everything runs on the GUI thread. The browser lock (recursive) is held while rows are drawn and
// while a command changes a list, so that a list is never changed halfway through a redraw. The explorer's
// tag reader reads into records of its own on its thread; refresh copies them in. Jobs that change lists
// run while the main window skips the browser's refresh (it refreshes with force after them).
//
// MainBrowserPanel adds the context menus, the commands and drag and drop on top of this class.

#include "resources/forms/BrowserForm.h"
#include "ui/browser/BrowserColumns.h"
#include "ui/browser/QuickSearch.h"

#include "collection/AudioId.h"
#include "collection/Track.h"
#include "gp/src/Common/Path.h"
#include "gp/src/Common/VolumeListener.h"
#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class DjApp;
class List;
class Playlist;
class PopupMenu;
class TagReaderThread;
class TreeNode;
class TreeView;
class WaveDisplay;

class BrowserPanel : public Form, protected ControlListener, public QuickSearchHost {
public:
    static constexpr int32_t caseCount = 9;
    static constexpr int32_t cdNodeCount = 2;
    static constexpr int32_t menuCount = 13;
    static constexpr int32_t maxPreviewColumns = 1024;
    // The tree's user values.
    static constexpr int32_t playlistFileValue = 0x20000000;
    static constexpr int32_t firstCaseValue = 0x20000001;
    static constexpr int32_t playlistFolderValue = 0x40000000;
    static constexpr int32_t explorerFolderValue = static_cast<int32_t>(0x80000000u);
    static constexpr int32_t musicFolderValue = static_cast<int32_t>(0x80000001u);
    static constexpr int32_t desktopValue = static_cast<int32_t>(0x80000002u);
    // The preview deck plays while this control parameter is 1.
    static constexpr int32_t previewPlayParameter = 4300;
    // The "<unknown>" value node of each browse category.
    static constexpr int32_t unknownStringId = 13077;

    enum BrowseCategory : int32_t { Artists = 0, Albums = 1, Labels = 2, Genres = 3, categoryCount = 4 };

    explicit BrowserPanel(DjApp& app);
    // Leaves the current node (a playlist file shown is saved), stops the tag reader, deletes the menus.
    ~BrowserPanel() override;

    // Makes a tree node current (null: none): the playlist file shown before is written back when it was
    // read and has changed, the application's list switches to the node's kind and the node's list is
    // filled (a folder's files, a browse category, a playlist file).
    virtual void selectNode(TreeNode* node, bool scroll);
    // Once the form is loaded: the fixed nodes, the column headers, the preview wave's colours.
    virtual void buildTree();
    // Brings the List up to date with the shown list: only the rows that changed, everything with force.
    virtual void refresh(bool force);
    // The application's list switch shows a list (index as AppListIndex); the tree follows.
    virtual void showList(int32_t index, Playlist* playlist);

    // What the main window forwards.
    void showCases(bool show);
    bool casesShown() const { return casesShown_; }
    void updateCaseNames();
    void resetColumnWidths();
    void loadColumns();
    void storeColumns();
    // A new column layout (the preferences page's), the shown rows written again under it.
    void setColumns(const BrowserColumns::Values& layout);
    void focusSearch();
    // Switches the key commands off while the search field takes the keys and on when it stops.
    void holdKeysForSearch(bool hold);
    // The form's events; a click into the search field starts its edit, which takes the keys.
    bool handleEvent(int32_t id, void* data) override;
    // The first selected row's track into deck 0 (A) or 1 (B): the application's result, 0 when nothing
    // was handed to it.
    int32_t loadSelectedTrack(int32_t deck);
    // The row's track (-1: the first selected row) into the preview deck; 0 when there is none or it is
    // already there.
    int32_t prelistenTrack(int32_t row);
    void selectUp(bool page, bool extend);
    void selectDown(bool page, bool extend);
    void selectTop(bool extend);
    void selectEnd(bool extend);
    void moveSelectionUp();
    void moveSelectionDown();
    // A drive's medium arrived or left: the drive lists, the CD lists and the explorer subtree (its
    // expanded folders stay expanded).
    void driveChanged(VolumeChange change, const Volume& volume);

    // For the menus, the commands and drag and drop.
    // The list index a node shows (AppListIndex), -1 for none.
    int32_t nodeKind(const TreeNode* node) const;
    // A node below "Playlists": its file (isFolder false) or folder (isFolder true). False otherwise.
    bool playlistNodeLocation(const TreeNode* node, Path& out, bool& isFolder) const;
    // The folder a node below "Explorer" shows (ending in "\"); false for other nodes and the root.
    bool explorerNodeFolder(const TreeNode* node, std::string& out) const;
    void selectRowAndScroll(int32_t row, bool extend);
    // A name the user typed, or a list's name, as a playlist file's name: ":" becomes ".", and "\", "/",
    // "?" and "*" become "-", so that it names a file in one folder. False for a name that is then empty,
    // "." or "..".
    static bool cleanPlaylistName(const std::string& name, std::string& out);
    // The file a new playlist of that name gets in the playlists folder of folderNode (a folder node below
    // "Playlists", or the root); false when the name does not clean or the node is no such folder.
    bool playlistFileInFolder(const TreeNode* folderNode, const std::string& name, Path& out) const;
    // The value nodes below the four browse categories, from the collection's browse sets.
    void rebuildBrowseNodes();
    // The sub-folders and QXL files of folder below node; false when the folder does not exist.
    bool fillPlaylistFolder(const Path& folder, TreeNode* node);
    // The application's playlists folder changed: a playlist file shown is written back to its own file and
    // left, and "Playlists" shows the new folder's contents.
    void playlistsFolderChanged();
    void rebuildExplorerRoots();
    void expandExplorerNode(TreeNode* node);
    void exploreNode(TreeNode* node);
    void browseNode(TreeNode* node);
    void openPlaylistNode(TreeNode* node);
    // The selected rows (in list order) and the row the next refresh scrolls to.
    std::vector<int32_t> selectedRows() const;

    // QuickSearchHost.
    void selectList(int32_t index) override;
    Playlist* shownList() override { return shown_; }
    Playlist* searchResults() override;
    void showSearchText(const std::string& text) override;

    DjApp& app() const { return app_; }
    TreeView* tree() const { return tree_; }
    List* list() const { return list_; }
    TreeNode* currentNode() const { return currentNode_; }
    TreeNode* currentPlaylistNode() const { return currentPlaylistNode_; }
    TreeNode* searchResultsNode() const { return searchResultsNode_; }
    TreeNode* collectionNode() const { return collectionNode_; }
    TreeNode* categoryNode(int32_t category) const { return categoryNodes_[static_cast<size_t>(category)]; }
    TreeNode* unknownNode(int32_t category) const { return unknownNodes_[static_cast<size_t>(category)]; }
    TreeNode* explorerNode() const { return explorerNode_; }
    TreeNode* musicFolderNode() const { return musicFolderNode_; }
    TreeNode* desktopNode() const { return desktopNode_; }
    TreeNode* playlistsNode() const { return playlistsNode_; }
    TreeNode* cdNode(int32_t index) const { return cdNodes_[static_cast<size_t>(index)]; }
    TreeNode* caseNode(int32_t index) const { return caseNodes_[static_cast<size_t>(index)]; }
    int32_t shownIndex() const { return shownIndex_; }
    bool shownIsNotDeckPlaylist() const { return shownIsNotDeckPlaylist_; }
    int32_t scrollRow() const { return scrollRow_; }
    BrowserColumns& columns() { return columns_; }
    const BrowserColumns& columns() const { return columns_; }
    QuickSearch& quickSearch() { return quickSearch_; }
    std::recursive_mutex& lock() { return lock_; }
    TagReaderThread* tagReader() const { return tagReader_.get(); }
    const std::string& desktopFolder() const { return desktopFolder_; }
    // Whether the playlist file shown was read and has changed since (it is written back on leaving).
    bool playlistFileDirty() const;
    // The number of playlist files written back on leaving their node (for the tests).
    int32_t playlistWrites() const { return playlistWrites_; }

    // The "Playlists" root is titled "Playlists / Mixes" while this is set (before buildTree).
    bool playlistsTitleWithMixes = true;

protected:
    // The list's selection and double-click, the tree's clicks, expands and collapses, the search field
    // and its "go" switch. A subclass that overrides it passes on what it does not handle.
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;
    bool onListEvent(int32_t notification, const void* data);
    bool onTreeEvent(int32_t notification, const void* data);
    // The row's state word: decks, preview, missing file, track flags, lock, selection.
    uint32_t rowState(const Playlist& list, int32_t row) const;
    void refreshPreviewStrip();
    // Every row from..to (either order) selected.
    void selectRange(int32_t from, int32_t to);
    void moveSelection(int32_t target);
    // Writes the playlist file shown back when it was read and has changed; forgets it either way.
    void leavePlaylistFile();
    // Deletes the node's children; the node shown moves to node first when it is one of them.
    void dropChildren(TreeNode* node);
    // The visible rows of the List, at least 1.
    int32_t visibleRows();

    // The context menus (filled by MainBrowserPanel); the panel deletes them.
    std::array<PopupMenu*, menuCount> menus_{};

private:
    void removeCaseNodes();
    TreeNode* nodeOfIndex(int32_t index) const;
    TreeNode* addFixedNode(TreeNode* parent, const char* name, int32_t value, int32_t closed, int32_t open);
    void selectAllRows();

    DjApp& app_;
    TreeView* tree_ = nullptr;
    List* list_ = nullptr;
    WaveDisplay* waveDisplay_ = nullptr;
    TreeNode* currentPlaylistNode_ = nullptr;
    TreeNode* searchResultsNode_ = nullptr;
    TreeNode* collectionNode_ = nullptr;
    std::array<TreeNode*, categoryCount> categoryNodes_{};
    std::array<TreeNode*, categoryCount> unknownNodes_{};
    TreeNode* explorerNode_ = nullptr;
    TreeNode* musicFolderNode_ = nullptr;
    TreeNode* desktopNode_ = nullptr;
    TreeNode* playlistsNode_ = nullptr;
    std::array<TreeNode*, cdNodeCount> cdNodes_{};
    std::array<TreeNode*, caseCount> caseNodes_{};
    // The case nodes while the cases are hidden: detached, owned here.
    std::array<std::unique_ptr<TreeNode>, caseCount> detachedCases_;
    TreeNode* currentNode_ = nullptr;
    bool casesShown_ = true;
    Playlist* shown_ = nullptr;
    int32_t shownIndex_ = -1;
    bool refreshing_ = false;
    bool shownIsNotDeckPlaylist_ = false;
    int32_t scrollRow_ = -1;
    std::recursive_mutex lock_;
    std::unique_ptr<TagReaderThread> tagReader_;
    std::string desktopFolder_;
    BrowserColumns columns_;
    QuickSearch quickSearch_;
    // The playlist file shown from the tree, as it was read (entry ids and records); empty and not read
    // when the read failed or a folder is shown. Leaving the node compares the list with it.
    bool playlistFileRead_ = false;
    Path playlistFile_; // the file read, the only one the list is written back to
    std::vector<std::pair<int32_t, Track>> playlistFileRows_;
    int32_t playlistWrites_ = 0;
    // The header position the left button went down on, -1 when the last press was not on the header:
    // the sort comes with the release over the same column.
    int32_t headerPress_ = -1;
    // The search field switched the key commands off while it takes the keys.
    bool searchHoldsKeys_ = false;
    AudioId previewAudioId_;
    int32_t previewColumns_ = -1;
    std::array<std::vector<int8_t>, 2> previewBuffers_;
};
