/*
 * Loads the collection and stores a list as the work of a progress dialog. Each job passes itself
 * to the Playlist call as its FileProgress, so the reader or writer reports back through onFile,
 * whose result says whether to stop: loading answers false, storing answers with the cancel state.
 * The outcome stays in public fields or the dialog's result, to be read after the run.
 */
#include "app/CollectionJobs.h"

#include "app/DjApp.h"

#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/itunes/ItunesImport.h"

LoadCollectionJob::LoadCollectionJob(FormViewSite* owner, DjApp& app, Playlist* collection, const Path& file)
    : ProgressJob(owner, nullptr, true), app_(app), collection_(collection), file_(file) {
    setRange(progressRange);
}

bool LoadCollectionJob::onFile(const Path&) {
    step();
    return false;
}

void LoadCollectionJob::work() {
    setText("Loading Collection ...");
    collectionRead = collection_->readQxl(file_, false, nullptr, nullptr, false, this, false, false);

    setText("Loading Cases ...");
    for (int32_t i = 0; i < AppCore::caseCount; ++i)
        app_.loadCase(i);

    setText("Importing iTunes ...");
    if (app_.itunesEnabled)
        itunesFailed = !importItunesLibrary(app_.itunesLibrary, *collection_, app_.itunesPlaylistsEnable,
                                            app_.itunesOnlyAddNew, app_.playlistsFolder, qxlPlaylistFileType);

    // Cancel is shown only from here on: cancelling skips the remaining file checks and keeps all
    // that has been read by then.
    showCancel(true);
    setText("Checking consistency...");
    if (cancelled()) return;
    const std::string base = file_.folder();
    // Counted after the import, so tracks that iTunes added are checked as well.
    const int32_t n = collection_->count();
    for (int32_t i = 0; i < n && !cancelled(); ++i) {
        Track* track = collection_->track(i);
        Path location;
        // An empty entry or a track without a location is passed over and does not move the bar.
        if (!track || !track->getLocation(location)) continue;
        onFile(location);
        track->setFile(location, false, false, base.c_str(), static_cast<MediaKind>(track->media));
    }
}

StoreCollectionJob::StoreCollectionJob(FormViewSite* owner, DjApp& app, const Path* target, Playlist* list,
                                       const char* caption, bool showCancel)
    : ProgressJob(owner, nullptr, true), app_(app), target_(target), list_(list),
      caption_(caption ? caption : "Storing Collection..."), cancellable_(showCancel) {
    setRange(progressRange);
    if (showCancel) this->showCancel(true);
}

int32_t StoreCollectionJob::onCancel() {
    // The store at quit offers no Cancel: whatever cancels it would drop the session's changes.
    return cancellable_ ? ProgressJob::onCancel() : 0;
}

bool StoreCollectionJob::onFile(const Path&) {
    progressHook();
    step();
    return cancelled();
}

void StoreCollectionJob::work() {
    setText(caption_);
    bool ok = list_->writeQxl(*target_, nullptr, this, &writeError);
    // Read by the GUI thread only after the work has returned (the done flag orders it), as writeError.
    setResult(ok ? 1 : 0);
}
