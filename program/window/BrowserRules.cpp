/*
 * Decides from plain numbers what the browser offers and which drops it accepts. A menu is found
 * in two steps: listMenuOf or treeMenuOf turns what is on view into a Kind, then items and
 * controlId turn that Kind into its rows and its control id. The tables share item constants, so
 * one changed wording or command shows in each menu that lists it. The drop tests, name cleaning
 * and block move stand apart from the menus. Nothing is kept between calls.
 */
#include "program/window/BrowserRules.h"

#include <algorithm>

namespace browserMenus {

namespace {

constexpr Item separator{nullptr, 0};
constexpr Item edit{"Edit", Edit};
constexpr Item analyse{"Analyse", Analyse};
// The text does not identify a command: this "Delete" runs Delete (3), while the playlist file
// menu has its own "Delete" that runs DeletePlaylist (13). Dispatch has to go by the command id.
constexpr Item remove{"Delete", Delete};
constexpr Item relocate{"Relocate", Relocate};
constexpr Item addToCollection{"Add to Collection", AddToCollection};
constexpr Item asNext{"Add to Playlist as Next", AddAsNext};
constexpr Item atEnd{"Add to Playlist at End", AddAtEnd};
constexpr Item readTags{"Read File Tag (ID3)", ReadTags};
constexpr Item writeTags{"Write File Tag (ID3)", WriteTags};
constexpr Item erase{"Erase from HD", EraseFromDisk};
constexpr Item loadA{"Load Track in Deck A", LoadDeckA};
constexpr Item loadB{"Load Track in Deck B", LoadDeckB};

constexpr Item listA[] = {edit,      analyse,  remove,    relocate,  separator, addToCollection,
                          separator, readTags, writeTags, separator, loadA,     loadB};
constexpr Item listB[] = {edit,   analyse,   remove,    relocate, separator, addToCollection,
                          asNext, atEnd,     separator, readTags, writeTags, separator,
                          erase,  separator, loadA,     loadB};
constexpr Item listC[] = {edit,     analyse,   remove,    relocate, separator, asNext, atEnd, separator,
                          readTags, writeTags, separator, erase,    separator, loadA,  loadB};
constexpr Item listD[] = {edit,      separator, addToCollection, asNext,    atEnd, separator, readTags,
                          writeTags, separator, erase,           separator, loadA, loadB};
constexpr Item listE[] = {edit,      remove,   relocate,  separator, addToCollection, asNext, atEnd,
                          separator, readTags, writeTags, separator, loadA,           loadB};
constexpr Item listF[] = {edit,  analyse,   remove,   relocate,  separator, addToCollection, asNext,
                          atEnd, separator, readTags, writeTags, separator, loadA,           loadB};
constexpr Item listG[] = {asNext, atEnd, separator, loadA, loadB};
constexpr Item currentPlaylist[] = {
    {"Jump to Track Deck A", JumpDeckA}, {"Jump to Track Deck B", JumpDeckB}, separator, {"Reset", Reset}};
constexpr Item explorer[] = {
    {"Set as Playlists/Mixes Directory", SetPlaylistsFolder}, {"Import to Collection", ImportFolder}, remove};
constexpr Item playlistFile[] = {{"New", NewPlaylist},
                                 {"Rename", RenamePlaylist},
                                 {"Delete", DeletePlaylist},
                                 separator,
                                 {"Update from Collection", UpdateFromCollection}};
constexpr Item playlistFolder[] = {{"New Playlist", NewPlaylist}, {"Update ITunes playlists", UpdateItunes}};
constexpr Item caseItems[] = {{"Rename", RenameCase}, {"Update from Collection", UpdateFromCollection}};

} // namespace

// The spans point into the constant tables above, which live as long as the program, so a caller
// may keep one. History, None and unknown values give an empty span.
std::span<const Item> items(Kind kind) {
    switch (kind) {
    case ListA:
        return listA;
    case ListB:
        return listB;
    case ListC:
        return listC;
    case ListD:
        return listD;
    case ListE:
        return listE;
    case ListF:
        return listF;
    case ListG:
        return listG;
    case CurrentPlaylist:
        return currentPlaylist;
    case Explorer:
        return explorer;
    case PlaylistFile:
        return playlistFile;
    case PlaylistFolder:
        return playlistFolder;
    case Case:
        return caseItems;
    default:
        return {};
    }
}

int32_t controlId(Kind kind) {
    switch (kind) {
    case CurrentPlaylist:
        return currentPlaylistMenu;
    case Explorer:
        return explorerMenu;
    case PlaylistFile:
        return playlistFileMenu;
    case PlaylistFolder:
        return playlistFolderMenu;
    case Case:
        return caseMenu;
    case History:
        return historyMenu;
    default:
        // The seven list menus share one id. The range test relies on ListA to ListG standing next
        // to each other in Kind; None and KindCount give -1.
        return kind >= ListA && kind <= ListG ? listMenu : -1;
    }
}

bool isCommandMenu(int32_t id) {
    // The range runs from 5555 to 5562, so it also lets through ids in it that have no named
    // constant, such as 5557. The history menu, 5563, falls between the two tests and is left out.
    return (id >= listMenu && id <= 5562) || id == caseMenu;
}

Kind listMenuOf(int32_t listIndex) {
    switch (listIndex) {
    case 0:
        return ListA;
    case 1:
        return ListD;
    case 2:
    case 3:
        return ListC;
    case 4:
        return ListB;
    case 5:
        return ListE;
    case 6:
    case 7:
        return ListG;
    default:
        return isCaseIndex(listIndex) ? ListF : None;
    }
}

Kind treeMenuOf(int32_t nodeKind, uint32_t userValue) {
    if (nodeKind == 0) return CurrentPlaylist;
    if (nodeKind == 1) return Explorer;
    if (nodeKind == 5) {
        // The folder bit is tested first, so a node carrying both bits gets the folder menu.
        if (userValue & playlistFolderNodeBit) return PlaylistFolder;
        if (userValue & playlistFileNodeBit) return PlaylistFile;
        return None;
    }
    return isCaseIndex(nodeKind) ? Case : None;
}

} // namespace browserMenus

bool analyseEnabled(int32_t listIndex) {
    return listIndex == 0 || (listIndex >= 2 && listIndex <= 5) || isCaseIndex(listIndex);
}

// Works byte by byte and keeps the length: "Mix 1/2: live?" becomes "Mix 1-2. live-". In UTF-8 the
// bytes of a multi-byte character are 0x80 or above, so none of them can match.
std::string cleanedPlaylistName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c == ':')
            c = '.';
        else if (c == '\\' || c == '/' || c == '?' || c == '*')
            c = '-';
    }
    return out;
}

bool cleanPlaylistName(const std::string& typed, std::string& out) {
    // The tests run on the cleaned name because cleaning can create a refused one: ":" turns into
    // "." and "::" into "..". out is written only on success, so a refusal leaves the caller's old
    // value in place.
    std::string name = cleanedPlaylistName(typed);
    // A zero byte would end the name at the system's boundary, somewhere the user did not see.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return false;
    out = std::move(name);
    return true;
}

std::vector<int32_t> blockMoveOrder(const std::vector<int32_t>& unselected,
                                    const std::vector<int32_t>& selected, int32_t at) {
    // at counts unselected ids, not rows of the whole list: with unselected 1, 2, 5, selected 3, 4
    // and at 1 the result is 1, 3, 4, 2, 5. Clamping in signed 64-bit makes a negative at 0 rather
    // than a huge unsigned count.
    const size_t head =
        static_cast<size_t>(std::clamp<int64_t>(at, 0, static_cast<int64_t>(unselected.size())));
    std::vector<int32_t> order;
    order.reserve(unselected.size() + selected.size());
    order.insert(order.end(), unselected.begin(), unselected.begin() + static_cast<ptrdiff_t>(head));
    order.insert(order.end(), selected.begin(), selected.end());
    order.insert(order.end(), unselected.begin() + static_cast<ptrdiff_t>(head), unselected.end());
    return order;
}

namespace {

bool isAudioCd(int32_t listIndex) {
    return listIndex == 6 || listIndex == 7;
}

} // namespace

bool canDropOnList(BrowserDrag drag, int32_t shown, int32_t row) {
    switch (drag) {
    case BrowserDrag::Rows:
        // Rows are taken only by the deck playlist, a playlist file or a case, and only on a row;
        // files may also land below the last row, where row is -1.
        return row != -1 && (shown == 0 || shown == 5 || isCaseIndex(shown));
    case BrowserDrag::Files:
        return !isAudioCd(shown);
    default:
        return false;
    }
}

bool canDropOnTree(BrowserDrag drag, int32_t target, int32_t shown, bool terminalMode) {
    if (terminalMode && target != 0) return false;
    switch (drag) {
    case BrowserDrag::Rows:
    case BrowserDrag::Node:
        // Rows and whole nodes follow the same rules. Kinds 0 and 2 refuse their own list, and
        // what comes from an audio CD can go only to the current playlist.
        if (target == 0) return shown != 0;
        if (target == 2) return shown != 2 && !isAudioCd(shown);
        if (target == 3 || target == 5 || isCaseIndex(target)) return !isAudioCd(shown);
        return false;
    case BrowserDrag::Files:
        return target == 0 || target == 2 || target == 3 || target == 5 || isCaseIndex(target);
    default:
        return false;
    }
}
