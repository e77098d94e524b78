// The browser's commands as the menus, the switches and the main window run
// them: on the shown list and the tree, through the application's dialogs and
// jobs, with the tree and the rows brought up to date after.
#include "program/window/MainBrowserPanel.h"

#include "program/window/BrowserCommands.h"
#include "program/window/BrowserRules.h"

#include "app/AppFileTypes.h"
#include "app/DjApp.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/itunes/ItunesImport.h"
#include "engine/controls/ControlId.h"
#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/Volume.h"
#include "ui/src/MessageDialog.h"
#include "uia/src/FrameworkEvents.h"
#include "xgl/src/Selector.h"
#include "xgl/src/TreeView.h"

#include <mutex>

// Called after commands that change tracks or lists. The browse sets are rebuilt before the tree's
// browse nodes, and the forced refresh comes last so that it shows the result of both.
void MainBrowserPanel::rebuildAfterListChange() {
    app().collection().rebuildBrowseSets();
    rebuildBrowseNodes();
    BrowserPanel::refresh(true);
}

void MainBrowserPanel::deleteSelection(int32_t erase) {
    Playlist* shown = shownList();
    if (!shown) return;
    // When the command returns false, the tree and the rows are left as they are.
    if (!browserCommands::deleteSelection(app(), *shown, app().currentListIndex(), erase != 0, &lock()))
        return;
    rebuildAfterListChange();
}

void MainBrowserPanel::addSelectionAsNext() {
    if (Playlist* shown = shownList())
        browserCommands::addSelectionAsNext(app(), *shown, app().currentListIndex());
    BrowserPanel::refresh(true);
}

void MainBrowserPanel::addSelectionAtEnd() {
    if (Playlist* shown = shownList())
        browserCommands::addSelectionAtEnd(app(), *shown, app().currentListIndex());
    BrowserPanel::refresh(true);
}

void MainBrowserPanel::addSelectionToPlaylist(bool asNext) {
    if (asNext)
        addSelectionAsNext();
    else
        addSelectionAtEnd();
}

void MainBrowserPanel::editSelection() {
    Playlist* shown = shownList();
    if (!shown) return;
    // The selection is gathered before the dialog opens, and the loop below works on these same
    // tracks.
    std::vector<Track*> tracks = browserCommands::selectedTracks(*shown);
    if (tracks.empty()) return;
    DjApp& a = app();
    // The second argument tells the dialog whether the tracks come from the Explorer list. A false
    // result returns before the collection is touched.
    if (!a.editTracks(tracks, a.currentListIndex() == ListExplorer)) return;
    // Each edited track is handed to the collection, whichever list it was edited in.
    for (Track* track : tracks)
        a.collection().addTrack(track, false, true, false, true, false);
    // Goes over the whole shown list, not just the edited tracks, and skips rows without a track.
    for (int32_t row = 0; row < shown->count(); ++row)
        if (Track* track = shown->track(row)) track->checkPresent();
    shown->setChanged(true);
    rebuildAfterListChange();
}

// Imports from one of three places: folders on disk when the Explorer list is shown and all is
// set, otherwise the given source list in full, otherwise the shown list's selected tracks, or all
// of them with all set. Afterwards the collection is shown, unless it or the browse list already
// is, and the new tracks can be edited and analysed.
void MainBrowserPanel::addToCollection(const Track& defaults, bool all, Playlist* source) {
    DjApp& a = app();
    Playlist* shown = shownList();
    const int32_t index = a.currentListIndex();
    // Starting values for importToCollection; when that returns false, nothing has been selected
    // or imported yet.
    bool includeSubfolders = index == ListExplorer && all;
    bool analyse = true;
    bool overwrite = false;
    if (!a.importToCollection(includeSubfolders, analyse, overwrite)) return;

    Playlist& collection = a.collection();
    // A copy, because the defaults come in as const while the import job takes a pointer to a
    // changeable track.
    Track templ = defaults;
    // Rows selected earlier would otherwise still be selected when editSelection runs on the
    // collection below.
    collection.deselectAll();
    bool followUp = true;
    if (index == ListExplorer && all) {
        std::string folder;
        TreeNode* node = tree() ? tree()->firstSelectedNode() : nullptr;
        explorerNodeFolder(node, folder);
        if (node == explorerNode()) {
            // "Explorer" itself: every fixed drive in turn.
            for (int32_t i = 0; i < volumeCount(); ++i) {
                Volume volume;
                // Drives that cannot be read or are not fixed are passed over without a question.
                if (!getVolume(i, volume) || volume.kind != VolumeKind::Fixed) continue;
                Path root;
                root.setFolder(volume.root + "\\");
                if (a.runJob("Import Directory", &collection, &templ, root, includeSubfolders, overwrite))
                    continue;
                // Asked only when a drive's job returns false. Yes goes on with the next drive, No
                // stops but still leads to editing and analysis, and any other answer stops and
                // skips both.
                const int32_t answer =
                    a.showMessage("Continue Import process with next drive ?", 3, 0, false);
                if (answer == AnswerYes) continue;
                if (answer != AnswerNo) followUp = false;
                break;
            }
        } else if (!folder.empty()) {
            Path start;
            start.setFolder(folder);
            if (!a.runJob("Import Directory", &collection, &templ, start, includeSubfolders, overwrite))
                followUp = false;
        }
    } else if (source) {
        // importSelected works on the selection, so the whole source list is selected first.
        source->selectAll();
        collection.importSelected(*source, templ, true, overwrite);
    } else if (shown) {
        if (all) shown->selectAll();
        // The chosen tracks go through a temporary list, which is then selected in full for
        // importSelected.
        Playlist chosen;
        if (a.syncPlaylists) chosen.parent = &collection;
        for (Track* track : browserCommands::selectedTracks(*shown))
            chosen.appendTrack(track, true, false);
        chosen.selectAll();
        collection.importSelected(chosen, templ, true, overwrite);
    }
    // Has to come before editSelection, which works on the shown list.
    if (index != ListCollection && index != ListBrowse) a.selectList(ListCollection);
    collection.rebuildBrowseSets();
    if (followUp) editSelection();
    rebuildBrowseNodes();
    // Runs after the edit, and only if the import was not broken off and analyse is still set.
    if (followUp && analyse) a.analyseTracks();
    BrowserPanel::refresh(true);
}

void MainBrowserPanel::readSelectedTags() {
    if (Playlist* shown = shownList()) browserCommands::readSelectedTags(*shown);
    BrowserPanel::refresh(true);
}

void MainBrowserPanel::writeSelectedTags() {
    Playlist* shown = shownList();
    if (!shown) return;
    std::vector<Track*> tracks = browserCommands::selectedTracks(*shown);
    if (tracks.empty()) return;
    // The array belongs to the local vector, so its pointer is good only until this method
    // returns.
    app().writeTagsWithProgress(tracks.data(), static_cast<int32_t>(tracks.size()));
    BrowserPanel::refresh(true);
}

// Searches a folder the user picks for the selected tracks' files. The job collects what it finds
// in a temporary list, and the shown list is changed only after the job has succeeded, so breaking
// off the dialog or the job leaves it as it was.
void MainBrowserPanel::relocateSelection() {
    Playlist* shown = shownList();
    const int32_t first = shown ? shown->firstSelected() : -1;
    if (first < 0) return;
    DjApp& a = app();
    Path start;
    Path location;
    // The search starts in the folder of the first selected track, or in the music folder if that
    // one is unknown or no longer exists.
    if (shown->track(first)->getLocation(location)) start.setFolder(location.folder());
    if (start.isEmpty() || !folderExists(start)) start = a.musicFolder;
    if (!a.chooseDirectory("Please select the start directory for searching the track(s).", start)) return;
    Playlist found;
    Track noDefaults;
    if (!a.runJob("Relocate Files", &found, &noDefaults, start, true, false)) return;
    browserCommands::relocateSelection(*shown, found);
    BrowserPanel::refresh(true);
}

void MainBrowserPanel::resetList() {
    DjApp& a = app();
    const int32_t answer = a.showResetDialog();
    Playlist* shown = shownList();
    // Emptying the track collection itself is asked once more: the next save would store it empty.
    if (answer == 1 && shown == &a.collection() && !a.showMessageById(13090, 2, false)) {
        BrowserPanel::refresh(true);
        return;
    }
    // Answer 1 empties the mix recorder and the shown list, answer 2 clears only the play marks,
    // and any other answer just refreshes.
    if (answer == 1) {
        a.mixRecorder().clear(true);
        if (shown) shown->clear(shown == &a.deckPlaylist());
    } else if (answer == 2) {
        clearPlayMarks();
    }
    BrowserPanel::refresh(true);
}

void MainBrowserPanel::clearPlayMarks() {
    browserCommands::clearPlayMarks(app());
}

void MainBrowserPanel::jumpToDeckTrack(int32_t deck) {
    Playlist* shown = shownList();
    // A missing list and a deck track that is not in the list both end up as a negative row, and
    // the selection stays.
    const int32_t row = shown ? browserCommands::deckTrackRow(app(), *shown, deck) : -1;
    if (row < 0) return;
    selectRowAndScroll(row, false);
    BrowserPanel::refresh(true);
}

void MainBrowserPanel::saveShownList() {
    DjApp& a = app();
    const int32_t index = a.currentListIndex();
    // Both of these views save the collection itself, without asking for a file name.
    if (index == ListCollection || index == ListBrowse) {
        a.saveCollection(true, true, true, nullptr);
        return;
    }
    Path file = a.playlistsFolder;
    if (!a.choosePlaylistFile(file)) return;
    // The extension is set here whatever the user typed; the file type is added only where one is
    // defined.
    file.setExtension("qxl", false);
    if (!appFileTypes.qxl.isNone()) file.setType(appFileTypes.qxl);
    if (Playlist* list = a.currentList()) list->writeQxl(file, nullptr, nullptr);
}

void MainBrowserPanel::togglePreview() {
    DjApp& a = app();
    // Works as a switch: a running preview is stopped first and then unloaded, otherwise the track
    // is handed to the preview before the start is set.
    if (a.registry().get(ControlPreviewDeckStartStop, 0) != 0) {
        a.registry().set(ControlPreviewDeckStartStop, 0, 0, true, true);
        a.unloadPreview();
        return;
    }
    prelistenTrack(-1);
    a.registry().set(ControlPreviewDeckStartStop, 0, 1, true, true);
}

// Seeks the preview deck while the left button is held. A left press starts tracking and seeks at
// once; the release ends tracking without seeking. In between, mouse moves and events with source
// 0 seek, and without a press before them they are ignored.
void MainBrowserPanel::seekPreview(const void* data) {
    const auto* event = static_cast<const SelectorEventData*>(data);
    if (!event) return;
    if (event->sourceEvent == EventMouseButton && event->sourceData) {
        const auto* button = static_cast<const MouseButtonEventData*>(event->sourceData);
        if (button->button != MouseButtonLeft) return;
        if (button->action == MouseActionUp) {
            previewTracking_ = false;
            return;
        }
        previewTracking_ = true;
    } else if (event->sourceEvent != 0 || !previewTracking_) {
        // Moves and wheel turns while tracking count; other mouse events do not.
        if (!previewTracking_ || event->sourceEvent != EventMouseMove) return;
    }
    app().registry().set(ControlPreviewDeckSeekPosition, 0, event->stepIndex, false, true);
}

// Selects the folder's node and reads its children again from disk. Returns null when the folder
// does not lie below the playlists folder or has no node in the tree.
TreeNode* MainBrowserPanel::openPlaylistFolder(const Path& folder) {
    TreeView* view = tree();
    TreeNode* root = playlistsNode();
    if (!view || !root) return nullptr;
    // The folder's node by its path below the playlists folder, joined with ":"
    // as the tree's paths are.
    std::string relative = folder.folder();
    const std::string base = app().playlistsFolder.folder();
    if (relative.size() < base.size() || relative.compare(0, base.size(), base) != 0) return nullptr;
    // With "D:\Lists\" as the base, "D:\Lists\House\Old\" becomes "House\Old" and then
    // "House:Old".
    relative.erase(0, base.size());
    if (!relative.empty() && relative.back() == '\\') relative.pop_back();
    for (char& c : relative)
        if (c == '\\') c = ':';
    TreeNode* node = view->findNodeByPath(root, ':', relative);
    if (!node) return nullptr;
    // Selected before the children are deleted, so that the current node is not one of them.
    // Leaving an open playlist also closes it, which renaming and deleting rely on.
    selectNode(node, false);
    view->deleteChildren(node);
    fillPlaylistFolder(folder, node);
    node->expanded = true;
    view->invalidate(0);
    return node;
}

bool MainBrowserPanel::newPlaylistFile(const char* name) {
    TreeNode* node = tree() ? tree()->firstSelectedNode() : nullptr;
    Path location;
    bool isFolder = false;
    if (!playlistNodeLocation(node, location, isFolder)) return false;
    std::string typed = name ? name : "New Playlist";
    DjApp& a = app();
    if (!a.askText("Enter name for new Playlist", typed)) return false;
    Path folder;
    // Whether a playlist or a folder is selected, the new file goes into the folder part of its
    // location.
    folder.setFolder(location.folder());
    Path file;
    if (!browserCommands::playlistFileIn(folder, typed, file)) return false;
    TreeNode* folderNode = openPlaylistFolder(folder);
    if (!folderNode) return false;
    // An existing playlist of that name is opened, never written over.
    if (!fileExists(file)) {
        if (Playlist* list = a.currentList()) list->writeQxl(file, nullptr, nullptr);
        // The node was filled before the file existed, so it is read again; otherwise the lookup
        // below would not find the new playlist.
        dropChildren(folderNode);
        fillPlaylistFolder(folder, folderNode);
    }
    TreeNode* created = tree()->findNodeByPath(folderNode, ':', file.name());
    if (!created) return false;
    selectNode(created, true);
    return true;
}

void MainBrowserPanel::renamePlaylistFile() {
    TreeNode* node = tree() ? tree()->firstSelectedNode() : nullptr;
    Path file;
    bool isFolder = false;
    if (!playlistNodeLocation(node, file, isFolder) || isFolder) return;
    std::string typed = file.name();
    if (!app().askText("Enter new name", typed)) return;
    // The file is closed first: it is written back (when changed) under its old
    // name before it moves.
    Path folder;
    folder.setFolder(file.folder());
    TreeNode* folderNode = openPlaylistFolder(folder);
    Path renamed;
    const bool moved = browserCommands::renamePlaylistFile(file, typed, renamed);
    // The file has been renamed by now if that was possible; without a folder node only the tree
    // update is left out.
    if (!folderNode) return;
    tree()->deleteChildren(folderNode);
    fillPlaylistFolder(folder, folderNode);
    // After a failed rename the playlist is selected again under its old name.
    TreeNode* target = tree()->findNodeByPath(folderNode, ':', moved ? renamed.name() : file.name());
    if (target) selectNode(target, true);
}

void MainBrowserPanel::deletePlaylistFile() {
    TreeNode* node = tree() ? tree()->firstSelectedNode() : nullptr;
    Path file;
    bool isFolder = false;
    if (!playlistNodeLocation(node, file, isFolder) || isFolder) return;
    if (!app().showMessageById(13105, 2, false)) return;
    Path folder;
    folder.setFolder(file.folder());
    // Leaving the node first, so that the shown list is not written back over the
    // deleted file's name.
    openPlaylistFolder(folder);
    deleteFile(file);
    // The folder was last read while the file still existed, so it is opened again to drop the
    // deleted entry.
    if (TreeNode* folderNode = openPlaylistFolder(folder)) {
        dropChildren(folderNode);
        fillPlaylistFolder(folder, folderNode);
    }
}

void MainBrowserPanel::renameCase() {
    DjApp& a = app();
    const int32_t index = a.currentListIndex();
    // Only case lists can be renamed here; the check also keeps the index into caseList, counted
    // from ListCase1, in range.
    if (!isCaseIndex(index)) return;
    Playlist& box = a.caseList(index - ListCase1);
    // The dialog edits a copy, so cancelling leaves the case's name alone.
    std::string typed = box.name();
    if (!a.askText("Enter new name", typed)) return;
    box.setName(typed.c_str());
    updateCaseNames();
}

void MainBrowserPanel::updateItunesPlaylists() {
    DjApp& a = app();
    // A failed import only shows the message; the tree is still brought up to date below.
    if (!importItunesLibrary(a.itunesLibrary, a.collection(), true, a.itunesOnlyAddNew, a.playlistsFolder,
                             appFileTypes.qxl))
        a.showMessage("Error loading ITunes database.", 0, 0, false);
    TreeNode* root = playlistsNode();
    if (!root || !tree()) return;
    // A selected node below the root is about to be deleted, so the selection moves up to the root
    // first.
    if (currentNode() && currentNode() != root && root->contains(currentNode())) selectNode(root, false);
    tree()->collapseSubtree(root);
    tree()->deleteChildren(root);
    tree()->invalidate(0);
    rebuildAfterListChange();
}
