// The browser's tree: its fixed nodes, what each node shows, leaving and entering nodes, and the drive
// changes. The rows, the selection and the controls' notifications are in BrowserPanelRows.cpp.

#include "program/window/BrowserPanel.h"
#include "program/window/BrowserCommands.h"
#include "program/window/BrowserRules.h"

#include "kinds/WaveDisplay.h"
#include "ui/browser/TagReaderThread.h"
#include "ui/browser/TrackSort.h"
#include "ui/src/UiServices.h"

#include "app/AppFileTypes.h"
#include "app/CollectionFiles.h"
#include "app/CxApp.h"
#include "app/DjApp.h"
#include "collection/CollectionFileTypes.h"
#include "collection/CollectionValues.h"
#include "collection/drives/DriveLists.h"
#include "collection/drives/FileCheck.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/FolderIterator.h"
#include "gp/src/Common/NativePath.h"
#include "platform/settings/UserFolders.h"
#include "xgl/src/List.h"
#include "xgl/src/PopupMenu.h"
#include "xgl/src/TreeView.h"

#include <algorithm>

namespace {

// Builds the browser's tree and keeps its selected node, the application's current list and the
// shown playlist in step. Selecting a node saves an edited playlist file, switches the
// application's list and fills it from a folder, the collection or a file; the application calls
// back into showList, which marks the matching node if needed. The kind of a node comes from its
// user value and its place in the tree. Rebuilds delete nodes, so a selection inside the affected
// branch is first released and, where possible, found again by path. Call buildTree before relying
// on the controls.
constexpr int32_t categoryColumns[BrowserPanel::categoryCount] = {ArtistColumn, AlbumColumn, LabelColumn,
                                                                  GenreColumn};

// Empty text stays empty, so an unknown folder doesn't turn into a lone backslash, and callers can
// still test for it.
std::string withBackslash(std::string text) {
    if (!text.empty() && text.back() != '\\') text += '\\';
    return text;
}

// The user's desktop folder in the program's path form, ending in a backslash; empty when no home is known.
std::string desktopFolderOfHome() {
    std::string desktop;
    Path path;
    if (!platform::desktopFolder(desktop) || !fromNative(desktop, path)) return {};
    return withBackslash(path.fullPath());
}

// The last name of an entry: a folder's own name (its path ends in a backslash), a file's name without
// its extension.
std::string entryName(const Path& entry) {
    if (entry.kind() != PathKind::Folder) return entry.name();
    std::string text = entry.fullPath();
    // For "C:\Music\House\" the trailing backslash goes first and the text after the last
    // remaining one is "House". A bare root such as "C:\" leaves "C:", which has no backslash and
    // is returned whole.
    while (!text.empty() && text.back() == '\\')
        text.pop_back();
    const size_t slash = text.find_last_of('\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

Path folderPath(const std::string& folder) {
    Path path;
    path.setFolder(withBackslash(folder));
    return path;
}

// One successful step of the iterator is enough for the answer, so the rest of the folder isn't
// walked. expandExplorerNode asks this for each child it adds.
bool hasSubFolder(const Path& folder) {
    FolderIterator walk(false, standardFileType(DirectoryFileTypeIndex), folder);
    Path entry;
    return walk.next(entry);
}

} // namespace

BrowserPanel::BrowserPanel(DjApp& app) : app_(app), quickSearch_(*this) {
    columns_.resetColumnWidths();
    desktopFolder_ = desktopFolderOfHome();
    tagReader_ = TagReaderThread::start();
}

BrowserPanel::~BrowserPanel() {
    // Leaving the current node first writes back an edited playlist file, so the application and
    // its playlists list must still exist when the panel is destroyed.
    selectNode(nullptr, false);
    if (tagReader_) tagReader_->stop();
    for (PopupMenu*& menu : menus_) {
        delete menu;
        menu = nullptr;
    }
    columns_.bindList(nullptr);
}

// Uses tree_ without a test, so callers must have checked it. The result is null when the tree
// adds no node.
TreeNode* BrowserPanel::addFixedNode(TreeNode* parent, const char* name, int32_t value, int32_t closed,
                                     int32_t open) {
    TreeNode* node = tree_->addNode(parent, name, value, false, nullptr);
    if (node) {
        node->closedFrame = closed;
        node->openFrame = open;
    }
    return node;
}

void BrowserPanel::buildTree() {
    // A control that is missing or of another type gives null here, and the parts below that need
    // it are skipped.
    tree_ = dynamic_cast<TreeView*>(findControl(browserForm::tree));
    list_ = dynamic_cast<List*>(findControl(browserForm::list));
    waveDisplay_ = dynamic_cast<WaveDisplay*>(findControl(browserForm::previewWave));
    // currentPlaylistNode_ also serves as the mark that the fixed nodes exist, so a repeated call
    // doesn't add them twice.
    if (tree_ && !currentPlaylistNode_) {
        TreeNode* root = tree_->root();
        currentPlaylistNode_ = addFixedNode(root, "Current Playlist", 0, 0, 0);
        searchResultsNode_ = addFixedNode(root, "Search Results", 0, 13, 13);
        collectionNode_ = addFixedNode(root, "Track Collection", 0, 11, 12);
        // The order must match the category indexes, because categoryNodes_, categoryColumns and
        // the value sets in rebuildBrowseNodes are all looked up with the same number.
        const char* categories[categoryCount] = {"Artists", "Albums", "Labels", "Genres"};
        for (int32_t c = 0; c < categoryCount; ++c)
            categoryNodes_[size_t(c)] = addFixedNode(collectionNode_, categories[c], 0, 9, 10);
        explorerNode_ = addFixedNode(root, "Explorer", 0, 9, 10);
        // The folder value makes the top node count as a playlist folder too, both in nodeKind and
        // in playlistNodeLocation.
        playlistsNode_ = addFixedNode(root, playlistsTitleWithMixes ? "Playlists / Mixes" : "Playlists",
                                      playlistFolderValue, 9, 10);
        rebuildExplorerRoots();
        // The count is capped at the size of cdNodes_. A single drive is just "Audio CD"; with two
        // or more, each gets its drive name in brackets.
        const int32_t drives = std::min(cdDriveCount(), cdNodeCount);
        for (int32_t i = 0; i < drives; ++i) {
            std::string name = "Audio CD";
            if (drives >= 2) name += std::string(" (") + (cdDriveName(i) ? cdDriveName(i) : "") + ")";
            cdNodes_[size_t(i)] = addFixedNode(root, name.c_str(), 0, 8, 8);
        }
        // Case nodes are inserted behind the Current Playlist node, which therefore has to exist
        // by now.
        showCases(casesShown_);
        tree_->setShowRoot(false);
        tree_->setDragSource(true);
        tree_->setDropTarget(true);
    }
    if (list_) {
        columns_.bindList(list_);
        columns_.buildHeaders();
        const int32_t orderPosition = columns_.position(OrderColumn);
        // The position is negative when the order column isn't among the list's columns, and must
        // not be used as an index then.
        if (orderPosition >= 0) list_->column(orderPosition).minimumWidth = 58;
        // Sorting is the browser's own (by the track records), not the List's by cell text.
        list_->setSortable(false);
        list_->setSelectionMode(SelectMultiple);
        list_->setDragSource(true);
        list_->setDropTarget(true);
        list_->addListener(this);
    }
    if (tree_) tree_->addListener(this);
    for (int32_t id : {browserForm::searchField, browserForm::go})
        if (Control* control = findControl(id)) control->addListener(this);
    updateCaseNames();
    if (waveDisplay_) {
        waveDisplay_->setLayerColour(0, 0xFF7D6847);
        waveDisplay_->setLayerColour(1, 0xFFDAC981);
        waveDisplay_->setFillColour(0x005F5030);
        waveDisplay_->setBeatColour(0x80505050);
        for (size_t layer = 0; layer < previewBuffers_.size(); ++layer) {
            // Each layer has two values per preview column. The buffer gets its full size before
            // its pointer is passed on, because a later resize could move the storage and
            // invalidate that pointer.
            previewBuffers_[layer].assign(2 * maxPreviewColumns, 0);
            waveDisplay_->setLayerData(int32_t(layer), previewBuffers_[layer].data());
        }
    }
}

// Turns a node into the index of the list it shows, or -1 if it shows none. User values are tested
// before most places in the tree, so nodes below Explorer and the collection must carry values
// free of the two playlist bits, or they would be taken for playlists or cases.
int32_t BrowserPanel::nodeKind(const TreeNode* node) const {
    if (node == nullptr) return -1;
    if (node == searchResultsNode_) return ListSearchResults;
    const int32_t value = node->userValue;
    if ((value & (playlistFileValue | playlistFolderValue)) != 0) {
        // A file must match its value exactly. A value that shares its bits but differs, and has
        // no folder bit, belongs to a case and is turned into a list index by the subtraction
        // below.
        if (value == playlistFileValue || (value & playlistFolderValue) != 0) return ListPlaylists;
        return value - 0x1FFFFFF7;
    }
    if (currentPlaylistNode_ && currentPlaylistNode_->contains(node)) return ListDeckPlaylist;
    if (explorerNode_ && explorerNode_->contains(node)) return ListExplorer;
    // The collection node is tested before its branch: the node itself shows the whole collection,
    // anything below it the browse list.
    if (node == collectionNode_) return ListCollection;
    if (collectionNode_ && collectionNode_->contains(node)) return ListBrowse;
    if (node == cdNodes_[0]) return ListAudioCd0;
    if (node == cdNodes_[1]) return ListAudioCd1;
    return -1;
}

// Gives the fixed node of a list, not the exact node that was opened. It isn't a strict inverse of
// nodeKind: ListBrowse leads to the collection node, whose own kind is ListCollection.
TreeNode* BrowserPanel::nodeOfIndex(int32_t index) const {
    switch (index) {
    case ListDeckPlaylist:
        return currentPlaylistNode_;
    case ListExplorer:
        return explorerNode_;
    case ListCollection:
    case ListBrowse:
        return collectionNode_;
    case ListSearchResults:
        return searchResultsNode_;
    case ListPlaylists:
        return playlistsNode_;
    case ListAudioCd0:
        return cdNodes_[0];
    case ListAudioCd1:
        return cdNodes_[1];
    default:
        if (index >= ListCase1 && index <= ListCase9) return caseNodes_[size_t(index - ListCase1)];
        return nullptr;
    }
}

void BrowserPanel::showList(int32_t index, Playlist* playlist) {
    // The mutex has to be recursive: selectNode below can switch the application's list, which
    // calls back into this method on the same thread.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (playlist != shown_) {
        shown_ = playlist;
        shownIsNotDeckPlaylist_ = index != ListDeckPlaylist;
        if (playlist) playlist->setChanged(true);
    }
    shownIndex_ = index;
    if (!tree_ || index > ListCase9) return;
    const int32_t kind = nodeKind(tree_->firstSelectedNode());
    // A selected node that already shows this list is kept, so a folder deep in Explorer isn't
    // replaced by the Explorer node. This also ends the round trip between selectNode and the
    // application.
    if (kind == index) return;
    if (TreeNode* node = nodeOfIndex(index)) selectNode(node, false);
}

void BrowserPanel::selectNode(TreeNode* node, bool scroll) {
    if (node == currentNode_) {
        if (scroll && node && tree_) tree_->scrollToNode(node, true);
        return;
    }
    // The old playlist file has to be saved before anything else, because opening the next
    // playlist node clears the list that holds its edits.
    leavePlaylistFile();
    currentNode_ = nullptr;
    if (node == nullptr) return;
    // Marked first, so that the list switch's call back into showList finds the node already selected.
    if (tree_) {
        tree_->markNode(node);
        if (scroll) tree_->scrollToNode(node, true);
        tree_->invalidate(Control::allDirty);
    }
    const int32_t kind = nodeKind(node);
    // The list is switched before it is filled. Kind -1 has no list, so such a node is marked but
    // the current list stays.
    if (kind >= 0 && kind != app_.currentListIndex()) app_.selectList(kind);
    currentNode_ = node;
    switch (kind) {
    case ListExplorer:
        exploreNode(node);
        break;
    case ListBrowse:
        browseNode(node);
        break;
    case ListPlaylists:
        openPlaylistNode(node);
        break;
    default:
        break;
    }
}

// Compares the list with the rows remembered when the file was read: their number, entry ids and
// full track records. Swapping two rows shows up in the ids, and editing a tag shows up in the
// record. Without a successful read nothing counts as changed.
bool BrowserPanel::playlistFileDirty() const {
    if (!playlistFileRead_) return false;
    const Playlist& list = app_.playlistsList();
    if (list.count() != int32_t(playlistFileRows_.size())) return true;
    for (int32_t i = 0; i < list.count(); ++i) {
        const auto& [id, record] = playlistFileRows_[size_t(i)];
        const Track* track = list.track(i);
        if (list.entryId(i) != id || track == nullptr || !(*track == record)) return true;
    }
    return false;
}

void BrowserPanel::leavePlaylistFile() {
    // Written back only to the file it was read from: the playlists folder may have changed meanwhile, and
    // the node's place would then name a file the user never opened.
    if (playlistFileDirty() && !playlistFile_.isEmpty()) {
        Path location = playlistFile_;
        location.setType(qxlPlaylistFileType);
        if (app_.playlistsList().writeQxl(location, nullptr, nullptr)) ++playlistWrites_;
    }
    // The three pieces of file state are reset together, so playlistFileDirty stays false until
    // openPlaylistNode reads a file again.
    playlistFileRead_ = false;
    playlistFile_.clear();
    playlistFileRows_.clear();
}

void BrowserPanel::playlistsFolderChanged() {
    if (!tree_ || !playlistsNode_) return;
    // A list shown from the old folder goes back to its own file before its node goes.
    if (currentNode_ && currentNode_ != playlistsNode_ && playlistsNode_->contains(currentNode_))
        selectNode(playlistsNode_, false);
    // By now currentNode_ can't point below the playlists node, so deleting the children leaves it
    // valid. They are read anew only if the node is expanded.
    tree_->deleteChildren(playlistsNode_);
    if (playlistsNode_->expanded) fillPlaylistFolder(app_.playlistsFolder, playlistsNode_);
    tree_->invalidate(Control::allDirty);
}

// Maps a node to its place on disk. With the playlists folder "C:\Lists\", a file node "Warmup"
// under "House" becomes "C:\Lists\House\Warmup.qxl", and the folder node "House" becomes
// "C:\Lists\House\". The outputs are meaningful only when the result is true.
bool BrowserPanel::playlistNodeLocation(const TreeNode* node, Path& out, bool& isFolder) const {
    if (!node || !tree_ || !playlistsNode_) return false;
    std::string relative;
    if (!tree_->nodePath(playlistsNode_, node, '\\', relative)) return false;
    const std::string folder = withBackslash(app_.playlistsFolder.fullPath());
    if (node->userValue == playlistFileValue) {
        // entryName left the extension out of the node's name, so it is put back here.
        out = Path(folder + relative + ".qxl");
        isFolder = false;
        return out.kind() == PathKind::File;
    }
    if ((node->userValue & playlistFolderValue) != 0) {
        out.clear();
        out.setFolder(relative.empty() ? folder : folder + relative + "\\");
        isFolder = true;
        return !out.isEmpty();
    }
    return false;
}

bool BrowserPanel::cleanPlaylistName(const std::string& name, std::string& out) {
    // Without the leading :: the method would call itself endlessly.
    return ::cleanPlaylistName(name, out);
}

bool BrowserPanel::playlistFileInFolder(const TreeNode* folderNode, const std::string& name,
                                        Path& out) const {
    Path folder;
    bool isFolder = false;
    // The tests run in order, so a file node or a node without a location fails before a file name
    // is built from it.
    return playlistNodeLocation(folderNode, folder, isFolder) && isFolder &&
           browserCommands::playlistFileIn(folder, name, out);
}

bool BrowserPanel::explorerNodeFolder(const TreeNode* node, std::string& out) const {
    if (!node || !tree_ || !explorerNode_ || node == explorerNode_ || !explorerNode_->contains(node))
        return false;
    const TreeNode* top = node;
    // The loop ends because node is known to lie below explorerNode_, so some ancestor, or the
    // node itself, is its direct child.
    while (top->parent() != explorerNode_)
        top = top->parent();
    std::string relative;
    if (top == musicFolderNode_ || top == desktopNode_) {
        tree_->nodePath(top, node, '\\', relative);
        // The names "Music Folder" and "Desktop" aren't real folders, so the path below them is
        // joined to the actual one: "House" under a music folder "D:\Music\" gives
        // "D:\Music\House\". With no known base folder there is no result.
        std::string base = top == desktopNode_ ? desktopFolder_ : withBackslash(app_.musicFolder.fullPath());
        if (base.empty()) return false;
        out = withBackslash(base + relative);
        return true;
    }
    // A volume's node is named by its root, so the path below Explorer is already the full folder
    // path.
    if (!tree_->nodePath(explorerNode_, node, '\\', relative)) return false;
    out = withBackslash(relative);
    return true;
}

void BrowserPanel::exploreNode(TreeNode* node) {
    Playlist& explorer = app_.explorerList();
    // Cleared before the tests, so a node without a folder shows an empty list and not the
    // previous folder's files. The Explorer node itself has the user value 0 and stops at the next
    // line.
    explorer.clear(true);
    if (!node || node->userValue >= 0) return;
    std::string folder;
    if (!explorerNodeFolder(node, folder)) return;
    explorer.addFolder(folderPath(folder), false, appFileTypes.trackGroup, nullptr, false, false);
    // Queued after addFolder, when the rows whose tags are to be read are in the list.
    if (!app_.disableMp3TagReadingInExplorer && tagReader_) tagReader_->queue(explorer, app_.collection());
}

void BrowserPanel::browseNode(TreeNode* node) {
    int32_t category = -1;
    for (int32_t c : {Artists, Albums, Genres, Labels})
        if (category < 0 && categoryNodes_[size_t(c)] && categoryNodes_[size_t(c)]->contains(node))
            category = c;
    if (app_.currentListIndex() != ListBrowse) app_.selectList(ListBrowse);
    Playlist& browse = app_.browseList();
    Playlist& collection = app_.collection();
    if (category < 0) {
        browse.clear(false);
        return;
    }
    // A category node applies no filter: the four null arguments let the whole collection through,
    // sorted by that category's column.
    if (node == categoryNodes_[size_t(category)]) {
        browse.copyMatching(collection, nullptr, nullptr, nullptr, nullptr, true, true, false);
        sortRows(browse, categoryColumns[category], true);
    } else {
        // The unknown node's name is only a label, so an empty value is searched for in its place.
        // An empty string is still a filter, unlike null, which leaves a field out. For "Techno"
        // under Genres only the genre argument is set.
        const std::string value = node == unknownNodes_[size_t(category)] ? std::string() : node->name();
        const char* v = value.c_str();
        browse.copyMatching(collection, category == Albums ? v : nullptr, category == Artists ? v : nullptr,
                            category == Genres ? v : nullptr, category == Labels ? v : nullptr, true, true,
                            false);
    }
    browse.setChanged(true);
}

void BrowserPanel::openPlaylistNode(TreeNode* node) {
    Playlist& list = app_.playlistsList();
    // Whatever the list held is dropped here, so edits must already have been saved; selectNode
    // does so through leavePlaylistFile.
    list.clear(true);
    playlistFileRead_ = false;
    playlistFile_.clear();
    playlistFileRows_.clear();
    Path location;
    bool isFolder = true;
    if (playlistNodeLocation(node, location, isFolder) && !isFolder) {
        // A file that cannot be read shows empty and is never written back over.
        if (readQxlPlaylistFile(list, location, false, nullptr, nullptr, false, nullptr, app_.syncPlaylists,
                                true)) {
            playlistFileRead_ = true;
            playlistFile_ = location;
            // The snapshot is taken after reading, so changes made to the tracks during the read
            // don't count as the user's edits. Records are copied by value, or later edits would
            // alter the snapshot as well.
            playlistFileRows_.reserve(size_t(list.count()));
            for (int32_t i = 0; i < list.count(); ++i)
                playlistFileRows_.emplace_back(list.entryId(i), *list.track(i));
        }
    }
    list.setChanged(true);
}

void BrowserPanel::rebuildBrowseNodes() {
    if (!tree_ || !collectionNode_) return;
    // A node below the collection that is shown is left first and found again by its path.
    std::string path;
    const bool wasBelow =
        currentNode_ && currentNode_ != collectionNode_ && collectionNode_->contains(currentNode_);
    if (wasBelow) {
        tree_->nodePath(collectionNode_, currentNode_, ':', path);
        // The selection is released before the nodes are deleted, or currentNode_ would dangle. If
        // the value is gone after the rebuild, the path finds nothing and no node is selected.
        selectNode(nullptr, false);
    }
    Playlist& collection = app_.collection();
    collection.rebuildBrowseSets();
    std::string unknown;
    if (!uiServices().loadString(unknownStringId, unknown) || unknown.empty()) unknown = "<unknown>";
    const std::set<std::string>* sets[categoryCount] = {&collection.artists, &collection.albums,
                                                        &collection.labels, &collection.genres};
    for (int32_t c = 0; c < categoryCount; ++c) {
        TreeNode* category = categoryNodes_[size_t(c)];
        tree_->deleteChildren(category);
        const auto add = [&](const std::string& name) {
            TreeNode* node = tree_->addNode(category, name, 0, false, nullptr);
            node->closedFrame = 3;
            node->openFrame = 2;
            node->openWhenSelected = true;
            return node;
        };
        // The unknown node is remembered by pointer, so browseNode can tell it from a real value
        // with the same name. The pointer changes with each rebuild.
        unknownNodes_[size_t(c)] = add(unknown);
        for (const std::string& value : *sets[c])
            add(value);
    }
    if (wasBelow) {
        if (TreeNode* again = tree_->findNodeByPath(collectionNode_, ':', path)) selectNode(again, false);
    }
    tree_->invalidate(Control::allDirty);
}

// Adds one level, folders before playlist files, to whatever the node already holds; a caller that
// wants a fresh branch deletes the children first. A missing folder gives false and adds nothing.
bool BrowserPanel::fillPlaylistFolder(const Path& folder, TreeNode* node) {
    if (!tree_ || !node || !folderExists(folder)) return false;
    FolderIterator folders(false, standardFileType(DirectoryFileTypeIndex), folder);
    Path entry;
    while (folders.next(entry)) {
        TreeNode* child = tree_->addNode(node, entryName(entry), playlistFolderValue, true, nullptr);
        if (!child) continue;
        FolderIterator inside(false, standardFileType(UnknownFileTypeIndex), entry);
        Path sub;
        bool full = false;
        // The search stops at the first subfolder or playlist file, which is enough to choose
        // between the frames of a filled and an empty folder.
        while (!full && inside.next(sub))
            full = sub.kind() == PathKind::Folder || sub.type() == qxlPlaylistFileType;
        child->closedFrame = full ? 9 : 3;
        child->openFrame = full ? 10 : 3;
    }
    FolderIterator files(false, qxlPlaylistFileType, folder);
    while (files.next(entry)) {
        if (TreeNode* child = tree_->addNode(node, entryName(entry), playlistFileValue, true, nullptr)) {
            child->closedFrame = 1;
            child->openFrame = 1;
        }
    }
    return true;
}

void BrowserPanel::rebuildExplorerRoots() {
    if (!tree_ || !explorerNode_) return;
    // Invalidates every pointer to a node below Explorer, including the music and desktop nodes
    // set again below. A current node in this branch must be released by the caller beforehand, as
    // driveChanged does.
    tree_->deleteChildren(explorerNode_);
    for (int32_t i = 0; i < volumeCount(); ++i) {
        Volume volume;
        if (!getVolume(i, volume)) continue;
        const auto kind = static_cast<uint32_t>(volume.kind);
        if ((kind & (32u | 64u)) != 0) continue;
        TreeNode* node = tree_->addNode(explorerNode_, volume.root, explorerFolderValue, true, nullptr);
        if (!node) continue;
        int32_t frame = 4;
        if (volume.kind == VolumeKind::Fixed) frame = 6;
        if (volume.kind == VolumeKind::CdRom) frame = 5;
        if (volume.kind == VolumeKind::Remote) frame = 7;
        node->closedFrame = frame;
        node->openFrame = frame;
    }
    musicFolderNode_ = addFixedNode(explorerNode_, "Music Folder", musicFolderValue, 15, 15);
    desktopNode_ = addFixedNode(explorerNode_, "Desktop", desktopValue, 14, 14);
}

void BrowserPanel::expandExplorerNode(TreeNode* node) {
    std::string folder;
    if (!tree_ || !explorerNodeFolder(node, folder)) return;
    // Old children go first, so expanding again reads the folder's present content without
    // doubling it. The Explorer node has no folder of its own and has already returned, so its
    // roots are kept.
    dropChildren(node);
    FolderIterator walk(false, standardFileType(DirectoryFileTypeIndex), folderPath(folder));
    Path entry;
    while (walk.next(entry)) {
        TreeNode* child = tree_->addNode(node, entryName(entry), explorerFolderValue, true, nullptr);
        if (!child) continue;
        if (hasSubFolder(entry)) {
            child->closedFrame = 9;
            child->openFrame = 10;
        } else {
            child->closedFrame = 3;
            child->openFrame = 2;
            child->openWhenSelected = true;
        }
    }
}

void BrowserPanel::removeCaseNodes() {
    for (size_t i = 0; i < caseNodes_.size(); ++i) {
        // A detached node belongs to its unique_ptr and is freed by the reset, while one in the
        // tree is removed through the tree. caseNodes_ merely points at either, so it is cleared
        // in both cases.
        if (detachedCases_[i]) {
            detachedCases_[i].reset();
        } else if (caseNodes_[i] && tree_) {
            if (currentNode_ && caseNodes_[i]->contains(currentNode_)) selectNode(nullptr, false);
            tree_->removeNode(caseNodes_[i]);
        }
        caseNodes_[i] = nullptr;
    }
}

void BrowserPanel::showCases(bool show) {
    removeCaseNodes();
    TreeNode* after = currentPlaylistNode_;
    for (int32_t i = 0; i < caseCount; ++i) {
        TreeNode* node = nullptr;
        if (show && tree_ && after) {
            node = tree_->addNode(tree_->root(), "", firstCaseValue + i, false, after);
        }
        if (node) {
            node->closedFrame = 1;
            node->openFrame = 1;
            // Moving the insertion point along keeps the cases in ascending order. If it stayed on
            // the Current Playlist node, each case would be put before the previous one.
            after = node;
        } else {
            // A hidden case still gets a node outside the tree, so caseNodes_ has no null entries
            // after this method. Its user value 0 makes nodeKind return -1, so selecting it
            // switches no list.
            detachedCases_[size_t(i)] = std::make_unique<TreeNode>("", 0);
            node = detachedCases_[size_t(i)].get();
        }
        caseNodes_[size_t(i)] = node;
    }
    casesShown_ = show;
    updateCaseNames();
}

void BrowserPanel::updateCaseNames() {
    for (int32_t i = 0; i < caseCount; ++i)
        if (caseNodes_[size_t(i)]) caseNodes_[size_t(i)]->setName(app_.caseList(i).name());
    if (tree_) tree_->invalidate(Control::allDirty);
}

void BrowserPanel::driveChanged(VolumeChange change, const Volume& volume) {
    // Looked up before scanDrives for a removal, whose CD list must be cleared under the old
    // index. An arriving drive is looked up again after the scan, which may have changed the
    // drives.
    const int32_t cd = findCdDrive(volume.root);
    auto* cx = dynamic_cast<CxApp*>(&app_);
    if (change == VolumeChange::Arrived) {
        scanDrives();
        const int32_t drive = findCdDrive(volume.root);
        if (drive >= 0 && cx) cx->loadAudioCdList(drive);
        checkFiles(app_.deckPlaylist(), true);
        checkFiles(app_.collection(), true);
    } else {
        if (cd >= 0 && cx) cx->clearAudioCdList(cd);
        scanDrives();
        volumeRemoved(app_.deckPlaylist(), volume);
        volumeRemoved(app_.collection(), volume);
    }
    // The track lists are already up to date here; what follows concerns only the tree.
    if (!tree_ || !explorerNode_) return;
    // The user's view of the explorer: the expanded folders and the selected one, by their paths.
    std::vector<TreeNode*> expanded;
    // Paths are stored in place of node pointers, because rebuildExplorerRoots deletes all these
    // nodes.
    tree_->collectExpandedNodes(expanded, explorerNode_);
    std::vector<std::string> paths;
    for (TreeNode* node : expanded) {
        std::string path;
        if (node != explorerNode_ && tree_->nodePath(explorerNode_, node, '\\', path)) paths.push_back(path);
    }
    std::string selectedPath;
    TreeNode* selected = currentNode_;
    const bool selectedBelow = selected && selected != explorerNode_ && explorerNode_->contains(selected);
    if (selectedBelow) {
        tree_->nodePath(explorerNode_, selected, '\\', selectedPath);
        // Left without saving anything: an explorer node holds no file of its own.
        currentNode_ = nullptr;
    }
    rebuildExplorerRoots();
    for (const std::string& path : paths) {
        // Parents come before their children (pre-order), so each path's parent is there by now.
        if (TreeNode* node = tree_->findNodeByPath(explorerNode_, '\\', path)) {
            // Filling this node creates the children that the next, deeper paths are looked up
            // among. A path on a removed drive isn't found and is skipped. The expanded flag is
            // set separately because the call only fills the node.
            expandExplorerNode(node);
            node->expanded = true;
        }
    }
    if (selectedBelow) {
        TreeNode* again = tree_->findNodeByPath(explorerNode_, '\\', selectedPath);
        // If the selected folder vanished with its drive, the selection falls back to the Current
        // Playlist node.
        selectNode(again ? again : currentPlaylistNode_, false);
    }
    tree_->invalidate(Control::allDirty);
}

void BrowserPanel::resetColumnWidths() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    columns_.resetColumnWidths();
    // Headers can be built only once buildTree has bound a list; before that, just the widths are
    // reset.
    if (columns_.list()) columns_.buildHeaders();
    if (shown_) shown_->setChanged(true);
}

void BrowserPanel::loadColumns() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    columns_.loadColumns();
    if (shown_) shown_->setChanged(true);
}

void BrowserPanel::setColumns(const BrowserColumns::Values& layout) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    columns_.setColumns(layout);
    // Every row's cells go under the new headers at the next refresh.
    if (shown_) shown_->setChanged(true);
}

void BrowserPanel::storeColumns() {
    columns_.storeColumns();
}

void BrowserPanel::selectList(int32_t index) {
    // shown_ isn't touched here: the application switches its list and reports back through
    // showList.
    app_.selectList(index);
}

Playlist* BrowserPanel::searchResults() {
    // The list belongs to the application, so the caller must not delete it.
    return &app_.searchResults();
}
