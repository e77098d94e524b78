/*
 * Each command blocks until its dialog has ended. The two track commands fill the dialog with
 * copies, run it and store the copies back only when the result is 1, so any other ending leaves
 * the caller's tracks and search choice as they were.
 */
#include "ui/dialogs/DialogCommands.h"

#include "uia/src/WindowSpec.h"

namespace {

WindowSpec titled(const char* title) {
    WindowSpec spec;
    spec.setTitle(title);
    return spec;
}

// Must come before run: setGenres replaces the dialog's whole genre set, and run then adds the
// built-in genres to it. Null genres leave just the built-in ones.
void giveSets(TrackEditDialog& dialog, const BrowseSets& sets) {
    dialog.setValueSets(sets.artists, sets.albums, sets.labels);
    if (sets.genres) dialog.setGenres(*sets.genres);
}

} // namespace

bool runTrackEdit(FormViewSite* owner, TrackEditHost& host, const std::vector<Track*>& tracks,
                  bool writeTagsOnOk, const BrowseSets& sets) {
    if (tracks.empty()) return false;
    TrackEditDialog dialog(owner, host, writeTagsOnOk);
    dialog.setTracks(tracks);
    giveSets(dialog, sets);
    const char* title = tracks.size() == 1 ? "Track Edit" : "Track Group Edit";
    if (dialog.run(TrackEditDialog::EditMode, titled(title), 0) != 1) return false;
    dialog.storeTracks(tracks);
    return true;
}

bool runTrackSearch(FormViewSite* owner, TrackEditHost& host, Track& pattern, bool& searchCollection,
                    const BrowseSets& sets) {
    TrackEditDialog dialog(owner, host, false);
    // The pattern goes in as a list of one, so the dialog takes its single-track path.
    const std::vector<Track*> tracks{&pattern};
    dialog.setTracks(tracks);
    giveSets(dialog, sets);
    dialog.setSearchCollection(searchCollection);
    if (dialog.run(TrackEditDialog::SearchMode, titled("Track Search"), 0) != 1) return false;
    dialog.storeTracks(tracks);
    searchCollection = dialog.searchCollection();
    return true;
}

void runAbout(FormViewSite* owner, bool altPage, AboutDialog::LinkOpener openLink) {
    AboutDialog dialog(owner, altPage, std::move(openLink));
    dialog.runModal(titled("About..."), 0);
}

int32_t runReset(FormViewSite* owner) {
    ResetDialog dialog(owner);
    dialog.runModal(titled("Reset"), 0);
    return dialog.choice();
}
