// Drag and drop in the browser: rows and nodes dragged within the main window,
// files from the desktop; when the list and the tree accept a drop
// (BrowserRules.h) and what it does.
#include "program/window/MainBrowserPanel.h"

#include "program/window/BrowserCommands.h"
#include "program/window/BrowserRules.h"

#include "app/AppFileTypes.h"
#include "app/DjApp.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "uia/src/Drag.h"
#include "uia/src/PathList.h"
#include "xgl/src/TreeView.h"

#include <algorithm>
#include <cstring>

namespace {

// Sorts each drag by its type into rows, a tree node, desktop files or something else, asks the
// free rule functions whether the target accepts it, and then carries it out. A drag from the
// panel starts with its own payload object, but the drop works from the shown list's selection and
// the tree's selected node; the payload is read just for desktop files. Each drop function repeats
// the acceptance test before it changes anything. Drops on the tree may switch the shown list, so
// tracks, names and paths needed afterwards are gathered before that switch.
BrowserDrag dragOfType(uint32_t type) {
    // Zero is ruled out before the comparisons, so a zero in appDragTypes can't make an untyped
    // drag pass for rows or a node. beginBrowserDrag refuses to start with type 0 for the same
    // reason.
    if (type == 0) return BrowserDrag::Other;
    if (type == appDragTypes.browserList) return BrowserDrag::Rows;
    if (type == appDragTypes.browserTree) return BrowserDrag::Node;
    if (type == DragTypeFiles) return BrowserDrag::Files;
    return BrowserDrag::Other;
}

std::vector<Path> droppedPaths(const void* payload) {
    const auto* files = static_cast<const DroppedFiles*>(payload);
    return files ? files->paths() : std::vector<Path>{};
}

// The field must hold at least one byte, because size - 1 would wrap around at zero. With a
// 32-byte field and a 40-character name, 31 characters are copied and the terminator goes into the
// last byte.
void copyName(char* field, size_t size, const std::string& name) {
    // At most 63 characters, and never more than the field holds.
    const size_t length = std::min({name.size(), size_t{63}, size - 1});
    std::memcpy(field, name.data(), length);
    field[length] = '\0';
}

} // namespace

namespace {

void beginBrowserDrag(MainBrowserPanel& panel, uint32_t type, PathList& payload) {
    // A second drag can't begin while one is running, so the source and payload of the active drag
    // stay as they are.
    if (type == 0 || isDragActive()) return;
    AppMainWindow* window = panel.app().appWindow();
    DragInfo info;
    info.mode = DragSource;
    info.type = type;
    info.sourceWindow = window ? &window->frame() : nullptr;
    info.sourceReceiver = &panel;
    info.payload = &payload;
    // The payload is the panel's own dragPayload_ member, not a heap object, so the drag must not
    // delete it.
    info.deletePayload = false;
    beginDrag(info);
}

} // namespace

void MainBrowserPanel::startListDrag() {
    beginBrowserDrag(*this, appDragTypes.browserList, dragPayload_);
}

void MainBrowserPanel::startTreeDrag() {
    beginBrowserDrag(*this, appDragTypes.browserTree, dragPayload_);
}

bool MainBrowserPanel::canDropOnList(uint32_t type, int32_t row) {
    // The leading :: reaches the free rule function, which the method of the same name would
    // otherwise hide.
    return ::canDropOnList(dragOfType(type), app().currentListIndex(), row);
}

bool MainBrowserPanel::canDropOnTree(uint32_t type, TreeNode* node) {
    // A null node is refused here, so the rule function is asked only about real nodes, though
    // their kind may still be -1.
    return node &&
           ::canDropOnTree(dragOfType(type), nodeKind(node), app().currentListIndex(), app().terminalMode);
}

// Dropped files' tracks into the shown list (shared records), each selected,
// from row on when row is not -1.
void MainBrowserPanel::addDroppedTracks(Playlist& tracks, bool select, int32_t row) {
    Playlist* shown = shownList();
    if (!shown) return;
    shown->deselectAll();
    for (int32_t i = 0; i < tracks.count(); ++i) {
        int32_t added = shown->addTrack(tracks.track(i), true, false, false, false, false);
        if (added < 0) continue;
        // addTrack's index is where the track landed, and the move then brings it to row.
        // Advancing row keeps the dropped order: for row 2, the first track goes to 2 and the next
        // to 3. If the move fails, the track stays where it was added and row doesn't advance.
        if (row >= 0 && row < shown->count() && shown->moveEntry(added, row)) added = row++;
        if (select) shown->setSelected(added, true);
    }
    shown->setChanged(false);
}

bool MainBrowserPanel::dropOnList(uint32_t type, const void* payload, int32_t row) {
    Playlist* shown = shownList();
    const int32_t index = app().currentListIndex();
    if (!shown || !canDropOnList(type, row)) return false;
    switch (dragOfType(type)) {
    case BrowserDrag::Rows: {
        // Both groups keep their present order. Entry ids 10, 11, 12, 13 with 11 and 13 selected
        // give unselected {10, 12} and selected {11, 13}, which blockMoveOrder joins into the new
        // order for row.
        std::vector<int32_t> unselected, selected;
        for (int32_t i = 0; i < shown->count(); ++i)
            (shown->isSelected(i) ? selected : unselected).push_back(shown->entryId(i));
        std::lock_guard<std::recursive_mutex> held(lock());
        shown->reorder(blockMoveOrder(unselected, selected, row));
        shown->setChanged(false);
        break;
    }
    case BrowserDrag::Files: {
        Playlist dropped;
        browserCommands::fillFromDroppedFiles(droppedPaths(payload), dropped);
        // A drop without usable files still counts as handled: it leaves the switch, refreshes and
        // returns true.
        if (dropped.count() == 0) break;
        // The row matters just for these lists. A drop on one of the lists from ListCollection to
        // ListSearchResults goes through addToCollection with a blank Track as defaults, and row
        // is ignored.
        if (index == ListDeckPlaylist || index == ListPlaylists || isCaseIndex(index))
            addDroppedTracks(dropped, true, row);
        else if (index >= ListCollection && index <= ListSearchResults)
            addToCollection(Track(), false, &dropped);
        break;
    }
    default:
        return false;
    }
    BrowserPanel::refresh(true);
    return true;
}

bool MainBrowserPanel::dropOnTree(uint32_t type, const void* payload, TreeNode* node) {
    if (!node || !tree() || !canDropOnTree(type, node)) return false;
    DjApp& a = app();
    const BrowserDrag drag = dragOfType(type);
    const int32_t target = nodeKind(node);
    const int32_t source = a.currentListIndex();
    Playlist* shown = shownList();
    TreeNode* sourceNode = tree()->firstSelectedNode();

    if (drag == BrowserDrag::Rows || drag == BrowserDrag::Node) {
        if (drag == BrowserDrag::Node) {
            // Dropping a node on itself is accepted but does nothing. Otherwise a dragged node
            // stands for its whole list, so all rows are selected and the code below can work from
            // the selection for both kinds of drag.
            if (node == sourceNode) return true;
            if (shown) shown->selectAll();
        }
        if (!shown || source < 0 || target < 0) return true;
        if (target == ListDeckPlaylist) {
            addSelectionAtEnd();
        } else if (target == ListCollection || target == ListBrowse) {
            Track defaults;
            // Dropping below a category presets that field for the added tracks: on a node
            // "Techno" under Genres, defaults.genre becomes "Techno". The category node and its
            // unknown node name no real value, so they preset nothing.
            for (int32_t c = 0; c < categoryCount; ++c) {
                TreeNode* category = categoryNode(c);
                if (!category || !category->contains(node) || node == category || node == unknownNode(c))
                    continue;
                switch (c) {
                case Artists:
                    copyName(defaults.artist, sizeof defaults.artist, node->name());
                    break;
                case Albums:
                    copyName(defaults.album, sizeof defaults.album, node->name());
                    break;
                case Labels:
                    copyName(defaults.label, sizeof defaults.label, node->name());
                    break;
                default:
                    copyName(defaults.genre, sizeof defaults.genre, node->name());
                    break;
                }
            }
            std::string path;
            // The path is taken before the tracks are added, because rebuilding the browse nodes
            // deletes the nodes below each category and node could then dangle. Afterwards the
            // node is looked up again by this path and not through the old pointer.
            const bool below = drag == BrowserDrag::Node && collectionNode() &&
                               tree()->nodePath(collectionNode(), node, ':', path) &&
                               node != collectionNode();
            addToCollection(defaults, drag == BrowserDrag::Node, nullptr);
            if (below)
                if (TreeNode* again = tree()->findNodeByPath(collectionNode(), ':', path))
                    selectNode(again, true);
        } else if (target == ListPlaylists) {
            // The tracks are gathered before selectNode, because opening a playlist node clears
            // the playlists list, which may be the very list they come from.
            Playlist moving;
            for (Track* track : browserCommands::selectedTracks(*shown))
                moving.appendTrack(track, true, false);
            const std::string name = cleanedPlaylistName(sourceNode ? sourceNode->name() : std::string());
            selectNode(node, false);
            // A folder can't hold tracks itself, so a new playlist file is made in it first, named
            // after the source node if a usable name is left. If that fails, the drop ends here
            // with nothing added.
            if ((static_cast<uint32_t>(node->userValue) & playlistFolderNodeBit) &&
                !newPlaylistFile(name.empty() ? nullptr : name.c_str()))
                return true;
            std::vector<Track*> tracks;
            for (int32_t i = 0; i < moving.count(); ++i)
                tracks.push_back(moving.track(i));
            // shownList() is asked again because selecting the node may have changed the list; the
            // earlier shown pointer is the source of the drag.
            if (Playlist* list = shownList()) browserCommands::addThroughCollection(a, tracks, *list, false);
        } else if (isCaseIndex(target)) {
            // A case receives the tracks without its node being selected, so the source list stays
            // on show. Case indexes are consecutive, and ListCase1 gives caseList(0).
            browserCommands::addThroughCollection(a, browserCommands::selectedTracks(*shown),
                                                  a.caseList(target - ListCase1), false);
        }
    } else if (drag == BrowserDrag::Files) {
        Playlist dropped;
        browserCommands::fillFromDroppedFiles(droppedPaths(payload), dropped);
        selectNode(node, false);
        // The index is read after selectNode, since it decides where the files go and the
        // selection may just have switched it.
        const int32_t now = a.currentListIndex();
        // These pointers refer to tracks held by dropped, which has to outlive the calls below.
        std::vector<Track*> tracks;
        for (int32_t i = 0; i < dropped.count(); ++i)
            tracks.push_back(dropped.track(i));
        if (!tracks.empty()) {
            if (now == ListDeckPlaylist || isCaseIndex(now)) {
                if (Playlist* list = shownList())
                    browserCommands::addThroughCollection(a, tracks, *list, true);
            } else if (now >= ListCollection && now <= ListSearchResults) {
                addToCollection(Track(), false, &dropped);
            } else if (now == ListPlaylists) {
                const bool folder = static_cast<uint32_t>(node->userValue) & playlistFolderNodeBit;
                if (!folder || newPlaylistFile(nullptr))
                    if (Playlist* list = shownList())
                        browserCommands::addThroughCollection(a, tracks, *list, true);
            }
        }
    }
    // selectNode only scrolls when it is given the node that is already current, so this brings it
    // into view without reloading its list.
    if (currentNode()) selectNode(currentNode(), true);
    BrowserPanel::refresh(true);
    return true;
}
