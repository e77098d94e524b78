#pragma once
// The browser's fixed rules, apart from the panel that applies them: which context menu belongs to a list or
// a tree node and what its items are, which command an item runs, when the "analyse" switch is usable, how a
// typed playlist name is made safe, the order a block of rows takes when it is dropped or moved, and which
// drops the list and the tree accept. Plain functions over list indexes (AppCore.h's AppListIndex); any
// thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace browserMenus {

// Control ids of the menus: every list menu is 5555; the tree menus and the search history have their own.
inline constexpr int32_t listMenu = 5555;
inline constexpr int32_t currentPlaylistMenu = 5556;
inline constexpr int32_t explorerMenu = 5559;
inline constexpr int32_t playlistFileMenu = 5560;
inline constexpr int32_t playlistFolderMenu = 5561;
inline constexpr int32_t historyMenu = 5563;
inline constexpr int32_t caseMenu = 5564;

// The menus in the order the panel makes them.
enum Kind : int32_t {
    ListA, // deck playlist
    ListB, // search results
    ListC, // collection and browse list
    ListD, // explorer
    ListE, // playlist file
    ListF, // cases
    ListG, // audio CDs
    CurrentPlaylist,
    Explorer,
    PlaylistFile,
    PlaylistFolder,
    Case,
    History,
    KindCount,
    None = -1,
};

// The command ids of the menu items.
enum Command : int32_t {
    Edit = 1,
    Delete = 3,
    AddToCollection = 4,
    ImportFolder = 5,
    AddAtEnd = 6,
    AddAsNext = 7,
    ReadTags = 8,
    WriteTags = 9,
    JumpDeckA = 10,
    JumpDeckB = 11,
    NewPlaylist = 12,
    DeletePlaylist = 13,
    RenamePlaylist = 14,
    LoadDeckA = 15,
    LoadDeckB = 16,
    SetPlaylistsFolder = 17,
    Reset = 18,
    RenameCase = 19,
    Relocate = 20,
    EraseFromDisk = 21,
    UpdateItunes = 22,
    UpdateFromCollection = 23,
    Analyse = 24,
};

// One item; a null text is a separator.
struct Item {
    const char* text;
    int32_t command;
};

// The items of a menu in order (the history menu is filled when it opens: none here).
std::span<const Item> items(Kind kind);
int32_t controlId(Kind kind);
// Whether a notification from this control id is a menu whose items are dispatched as commands.
bool isCommandMenu(int32_t controlId);
// The track list's menu for the current list index; None for 8, 9 and unknown indexes.
Kind listMenuOf(int32_t listIndex);
// The tree menu of a node by its nodeKind and user value; None where a node has no menu.
Kind treeMenuOf(int32_t nodeKind, uint32_t userValue);

} // namespace browserMenus

// Tree node user values (the kinds of node the browser tells apart by them).
inline constexpr uint32_t playlistFileNodeBit = 0x20000000u;
inline constexpr uint32_t playlistFolderNodeBit = 0x40000000u;

// The "analyse" switch is usable for the deck playlist, the collection, the browse list, the search results,
// the playlist files and the cases.
bool analyseEnabled(int32_t listIndex);

// A name as a file name of the playlists folder: ':' becomes '.', '\', '/', '?' and '*' become '-'. What
// remains cannot name another folder; a name that is empty, "." or ".." after that is refused (false).
std::string cleanedPlaylistName(const std::string& name);
bool cleanPlaylistName(const std::string& typed, std::string& out);

// The ids of a list in their new order when the selected rows move as one block to index at: the first at
// unselected ids (all of them when there are fewer), then the selected ones, then the other unselected
// ones. Both inputs in row order.
std::vector<int32_t> blockMoveOrder(const std::vector<int32_t>& unselected,
                                    const std::vector<int32_t>& selected, int32_t at);

// What is dragged onto the browser.
enum class BrowserDrag { Rows, Node, Files, Other };

// A drop on the track list while list index shown is on view, at row (-1: below the last row).
bool canDropOnList(BrowserDrag drag, int32_t shown, int32_t row);
// A drop on a tree node of kind target (nodeKind) while list index shown is on view.
bool canDropOnTree(BrowserDrag drag, int32_t target, int32_t shown, bool terminalMode);

// Case list indexes.
inline bool isCaseIndex(int32_t listIndex) {
    return listIndex >= 10 && listIndex <= 18;
}
