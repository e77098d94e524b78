// The collection's files: the collection with its backups, the nine cases, playlist and mix files. GUI
// thread; the load and store jobs run their work on a job thread while the GUI thread waits in their dialog.

#include "app/DjApp.h"

#include "app/AppDialogOwner.h"
#include "app/AppFileTypes.h"
#include "app/CollectionFiles.h"
#include "app/CollectionJobs.h"
#include "app/LogFile.h"

#include "collection/CollectionFileTypes.h"
#include "collection/StorableFiles.h"
#include "gp/src/Common/FileOps.h"
#include "ui/src/ThreadedDialog.h"
#include "uia/src/WindowSpec.h"

#include <cstdio>
#include <string>
#include <system_error>

namespace {

const char* const saveError = "Error saving collection.";

// Only the folder part of `folder` is used, so passing the path of a file there gives a sibling of
// that file.
Path fileInFolder(const Path& folder, const std::string& name, FileType type) {
    Path file;
    file.setFolder(folder.folder());
    file.setFileName(name);
    file.setType(type);
    return file;
}

WindowSpec titled(const char* title) {
    WindowSpec spec;
    spec.setTitle(title);
    return spec;
}

} // namespace

// Decides what later saves may touch. collectionUnreadable_ and collectionSessionFile_ are set
// here and read by saveCollection, which then either replaces the collection file or writes to a
// separate session file.
void DjApp::loadCollection() {
    Path file = collectionFilePath(collectionFolder);
    // Tested apart from the read, because a missing file and a damaged one both leave
    // collectionRead false. Only the damaged one must block saving; a missing file may be created
    // by the next save.
    bool present = fileExists(file);
    AppDialogOwner owner(*this);
    LoadCollectionJob job(owner.site(), *this, &collection(), file);
    job.runJob(titled("Loading Track Collection"), 0);
    collectionUnreadable_ = present && !job.collectionRead;
    // Cleared before the report below, which picks a new name. The other order would wipe that
    // name and leave saveCollection with nowhere to write.
    collectionSessionFile_.clear();
    if (collectionUnreadable_) {
        logLine("collection: " + file.fullPath() + " could not be read; it is not written over");
        reportUnreadableCollection(file);
    }
    if (job.itunesFailed) showMessage("Error loading ITunes database.", 0, 0, false);
    if (AppMainWindow* window = appWindow()) window->updateCaseNames();
}

// Writes the lists to a new file first and replaces the collection only once that file is
// complete, so a failed write leaves the old collection as it was. With showCancel set, a failed
// write is logged but shows no box; a failed install shows one either way. keepBackups matters
// only for the install, caption only with asJob.
bool DjApp::saveCollection(bool keepBackups, bool asJob, bool showCancel, const char* caption) {
    // A job's work changes the lists without a lock (the load at start, an import, an analysis): a store
    // now could write a half-read collection over the whole one.
    if (ThreadedDialog::runningJobs() > 0) {
        logLine("collection: not stored while a job changes the lists");
        if (!showCancel) reportStoreFailure(saveError);
        return false;
    }
    // Both conditions together mean that no free session file name was found, so there is no place
    // to write that would spare the unreadable file.
    if (collectionUnreadable_ && collectionSessionFile_.isEmpty()) {
        logLine("collection: not stored over the file that could not be read");
        if (!showCancel) reportStoreFailure(saveError);
        return false;
    }
    // The unreadable collection stays as it is; the session's collection goes to its own file (written
    // whole or not at all), and the backups are left for the user.
    const bool toSessionFile = collectionUnreadable_;
    Path fresh = toSessionFile ? collectionSessionFile_ : newCollectionFilePath(collectionFolder);
    bool written = false;
    bool cancelled = false;
    int writeError = 0;
    // Both branches fill the same results. The job can be cancelled and counts as written only
    // when runJob gives 1; the direct write runs on the calling thread and leaves cancelled false,
    // so its failure is always logged below.
    if (asJob) {
        AppDialogOwner owner(*this);
        StoreCollectionJob job(owner.site(), *this, &fresh, &collection(), caption, showCancel);
        written = job.runJob(titled(name()), 0) == 1;
        cancelled = job.cancelled();
        writeError = job.writeError;
    } else {
        written = collection().writeQxl(fresh, nullptr, nullptr, &writeError);
    }
    if (!written) {
        // The only trace of a failed automatic save, which shows no box: when saving began to fail, and why.
        if (writeError != 0 || !cancelled)
            logLine("collection: not stored at " + logTimeText() + ": " + fresh.fullPath() +
                    " could not be written (" +
                    (writeError != 0 ? std::generic_category().message(writeError) : "cause unknown") + ")");
        if (!showCancel) reportStoreFailure(saveError);
        // Drops whatever the failed write left under the new-file name. The session path never
        // uses that name, so there is nothing to discard for it.
        if (!toSessionFile) discardNewCollection(collectionFolder);
        return false;
    }
    // The session file was written under its final name, so it skips the install step and no
    // backup is shifted.
    if (toSessionFile) return true;
    // From here the new file is complete, so a failure keeps it on disk instead of discarding it
    // as the failed write above does.
    switch (installNewCollection(collectionFolder, keepBackups)) {
    case CollectionInstall::Installed:
        return true;
    case CollectionInstall::BackupFailed:
        logLine(
            "collection: the backups could not be shifted; the new collection stays in collectionNew.qxl");
        break;
    default:
        logLine("collection: collectionNew.qxl could not replace collection.qxl");
        break;
    }
    // The complete new file stays beside the untouched collection and backups.
    reportStoreFailure(saveError);
    return false;
}

// Besides telling the user, this chooses collectionSessionFile_, on which every later
// saveCollection of the session depends. An empty result means no name was free, and the message
// then says that the session cannot be stored.
void DjApp::reportUnreadableCollection(const Path& file) {
    collectionSessionFile_ =
        freeNumberedFile(collectionFolder, "collectionSession", "qxl", qxlPlaylistFileType);
    std::string backups;
    for (int32_t i = 0; i < collectionBackupCount; ++i) {
        Path backup = collectionBackupPath(collectionFolder, i);
        if (!fileExists(backup)) continue;
        // The first name gets a space and later ones a comma, so two backups a.qxl and b.qxl read
        // "Backups beside it: a.qxl, b.qxl."
        backups += backups.empty() ? " " : ", ";
        const std::string& full = backup.fullPath();
        // Keeps the part after the last separator of either kind. Without a separator find_last_of
        // gives npos, which plus 1 wraps to 0, so the whole text is kept.
        backups += full.substr(full.find_last_of("\\/") + 1);
    }
    std::string text =
        "The collection file \"" + file.fullPath() + "\" could not be read. It is kept untouched.\n";
    text += backups.empty() ? "There is no backup beside it.\n" : "Backups beside it:" + backups + ".\n";
    if (collectionSessionFile_.isEmpty())
        text += "The collection of this session cannot be stored.";
    else
        text += "The collection of this session is stored as \"" + collectionSessionFile_.fullPath() + "\".";
    logLine("collection: the session's collection goes to " +
            (collectionSessionFile_.isEmpty() ? std::string("nowhere") : collectionSessionFile_.fullPath()));
    showMessage(text, 0, 0, false);
}

// Index 0 is shown as "F1: Case 1" and read from Case1.qxl. The result is false for a missing file
// too, but hasFile tells the cases apart: it is 1 after a good read or when there was no file, and
// 0 only when a file exists that could not be read.
bool DjApp::loadCase(int32_t index) {
    if (index < 0 || index >= caseCount) return false;
    Playlist& list = caseList(index);
    // Emptied and named before the read, so a case without a file still ends up as an empty list
    // with its proper title.
    list.clear(false);
    char text[32];
    std::snprintf(text, sizeof text, "F%i: Case %i", static_cast<int>(index + 1),
                  static_cast<int>(index + 1));
    list.setName(text);
    std::snprintf(text, sizeof text, "Case%i.qxl", static_cast<int>(index + 1));
    Path file = fileInFolder(collectionFolder, text, qxlPlaylistFileType);
    bool present = fileExists(file);
    bool ok = readQxlPlaylistFile(list, file, false, nullptr, nullptr, false, nullptr, syncPlaylists, false);
    list.file = file;
    // A case file that is there but unreadable is left alone: the exit would write the empty case over it.
    list.hasFile = ok || !present ? 1 : 0;
    if (!list.hasFile) logLine("cases: " + file.fullPath() + " could not be read; it is not written over");
    return ok;
}

// Sets lastPlaylistUnreadable_, which savePlaylist checks before writing last.qxl. A missing file
// leaves it false, so the first save can create one.
void DjApp::openLastPlaylist(const Path& file) {
    bool present = fileExists(file);
    bool ok = openPlaylistFile(file, false, false, nullptr);
    lastPlaylistUnreadable_ = present && !ok;
    if (lastPlaylistUnreadable_)
        logLine("playlist: " + file.fullPath() + " could not be read; it is not written over");
}

// Reads into the current list. Only the deck playlist can carry a mix, so allowMix is dropped for
// any other list. A false result can also mean that the playlist was read but its mix was not.
bool DjApp::openPlaylistFile(const Path& file, bool allowMix, bool append, FileProgress* progress) {
    Playlist* list = currentList();
    if (!list) return false;
    MixRecorder& recorder = mixRecorder();
    if (list == &deckPlaylist()) {
        // The recorder is emptied and the mix mode reset before the read that may fill the
        // recorder again, and also when the new file brings no mix.
        recorder.clear(true);
        setMixMode(0);
    } else {
        allowMix = false;
    }
    Path path = file;
    identifyFileType(path);
    // The isNone test keeps a path of unknown type from matching an m3u type that is itself unset,
    // since two empty types could compare equal.
    if (path.type() == appFileTypes.m3u && !appFileTypes.m3u.isNone()) return list->readM3u(path, append);

    // With a mix the list is always replaced: the recorder is handed to the reader and append is
    // passed as false. Callers that want to append must therefore pass allowMix false.
    bool ok = allowMix
                  ? readQxlPlaylistFile(*list, path, false, &recorder, nullptr, false, progress, true, true)
                  : readQxlPlaylistFile(*list, path, append, nullptr, nullptr, false, progress, true, true);
    if (!ok) return false;
    // A playlist that names no mix is a complete success, not a failed mix load.
    if (!allowMix || recorder.location().empty()) return true;

    Path mix(recorder.location());
    bool loaded = recorder.load(mix, nullptr);
    if (!loaded) {
        // The mix was moved together with its playlist: the same name beside the playlist file.
        Path beside;
        beside.setFolder(path.folder());
        beside.setFileName(mix.name() + mix.extension());
        beside.setType(appFileTypes.qxm);
        loaded = recorder.load(beside, nullptr);
    }
    if (!loaded) return false;
    // A mix without any blocks leaves the mode at the 0 set above.
    if (recorder.lengthBlocks() > 0) setMixMode(2);
    return true;
}

// Writes the current list, whatever list that is. For the deck playlist a recorded mix is stored
// too, under the same name with its own extension: set.qxl gets set.qxm beside it.
bool DjApp::savePlaylist(const Path& file) {
    Path path = file;
    path.setExtension("qxl", false);
    path.setType(qxlPlaylistFileType);
    Playlist* list = currentList();
    if (!list) return false;
    if (list != &deckPlaylist()) return list->writeQxl(path, nullptr, nullptr);
    // Guards just the one path that openLastPlaylist failed to read; saving the deck playlist
    // under another name still works. The skip returns true, so callers do not see it as a failed
    // save.
    if (lastPlaylistUnreadable_ &&
        path.fullPath() == fileInFolder(collectionFolder, "last.qxl", qxlPlaylistFileType).fullPath()) {
        logLine("playlist: not stored over the file that could not be read");
        return true;
    }
    MixRecorder& recorder = mixRecorder();
    // The mix is saved first because the playlist is written with the recorder only if that
    // worked. Otherwise the plain write below still stores the tracks.
    if (recorder.lengthSeconds() > 0.0) {
        Path mix = path;
        mix.setExtension("qxm", false);
        mix.setType(appFileTypes.qxm);
        if (saveMix(mix)) return list->writeQxl(path, &recorder, nullptr);
    }
    return list->writeQxl(path, nullptr, nullptr);
}

// Recording and playback are both switched off before the recorder's content is replaced.
bool DjApp::loadMix(const Path& file) {
    setMixRecording(0);
    setMixPlayback(0, 0);
    return mixRecorder().load(file, &deckPlaylist());
}

// Ends a running recording first, also when called through savePlaylist. The type is forced to
// qxm, but the extension stays as the caller gave it.
bool DjApp::saveMix(const Path& file) {
    setMixRecording(0);
    Path path = file;
    path.setType(appFileTypes.qxm);
    return mixRecorder().save(path, &deckPlaylist());
}

void DjApp::logUnstorableFiles() {
    for (const std::string& file : takeUnstorableFiles())
        logLine("lists: " + printableFileName(file) + " is left out: a list file cannot hold its name");
}
