/*
 * Runs three long jobs behind a progress window: importing a folder into the collection, exporting
 * selected tracks with a playlist, and writing tags into files. Each work() goes through its
 * items, reports each one as text and a step, and checks cancelled() between items, so a cancel
 * takes effect at the next item. Export asks the user about existing files and failed copies
 * through the application, and removes its new copies when it is cancelled. Outcomes are left in
 * members or in the job's result for the caller to read afterwards.
 */
#include "ui/jobs/CollectionJobs.h"

#include "ui/jobs/JobApplication.h"
#include "ui/src/MessageDialog.h"

#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/Track.h"

#include "gp/src/Common/FileOps.h"
#include "gp/src/Common/StringCompare.h"

#include <cstdio>

namespace {

constexpr uint32_t progressRange = 1000;
constexpr int32_t buttonsYesNoCancel = 3;
constexpr int32_t buttonsAbortRetryIgnore = 5;

// The file's name with its extension (which keeps its dot).
std::string fileNameOf(const Path& path) {
    return path.name() + path.extension();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

CollectionImportJob::CollectionImportJob(FormViewSite* owner, const Path* folder, bool includeSubfolders,
                                         Playlist* collection, Playlist* importList, const Track* defaults,
                                         JobApplication* application, bool overwrite)
    : ProgressJob(owner, nullptr, true), folder_(folder), includeSubfolders_(includeSubfolders),
      collection_(collection), importList_(importList), defaults_(defaults), application_(application),
      overwrite_(overwrite) {
    setRange(progressRange);
    showCancel(true);
}

void CollectionImportJob::work() {
    // With any of these missing the job ends at once and leaves complete untouched.
    if (!folder_ || !collection_ || !importList_ || !defaults_) return;
    const FileTypeGroup group =
        application_ ? application_->trackFileGroup() : standardFileTypeGroup(AudioFilesGroupIndex);
    complete = importList_->addFolder(*folder_, includeSubfolders_, group, this, true, true);
    // A scan that was stopped early imports nothing into the collection.
    if (!complete) return;
    setText("cleaning up");
    // The import that follows takes no listener and cannot be stopped, so the button goes first.
    removeCancelButton();
    // importSelected() works on the selection, so all the scanned tracks have to be selected for
    // it.
    importList_->selectAll();
    collection_->importSelected(*importList_, *defaults_, false, overwrite_);
}

// Called for each file of the scan; returning true asks it to stop. The text changes only with the
// folder, and progressHook() runs on every tenth change, which keeps large scans from spending
// their time on the display.
bool CollectionImportJob::onFile(const Path& file) {
    const std::string folder = file.folder();
    if (folder != lastFolder) {
        lastFolder = folder;
        setText(folder);
        if (++folderChanges == 10) {
            folderChanges = 0;
            progressHook();
        }
    }
    step();
    return cancelled();
}

// ---------------------------------------------------------------------------------------------------------

ExportTracksJob::ExportTracksJob(FormViewSite* owner, JobApplication* application, const Path& destination,
                                 Playlist* source, const std::string& title, bool writeTags)
    : ProgressJob(owner, nullptr, true), application_(application), destination_(destination),
      source_(source), title_(title), writeTags_(writeTags) {
    setRange(progressRange);
    showCancel(true);
}

Path ExportTracksJob::playlistPath(const std::string& folder, const std::string& title) {
    Path file;
    file.setFolder(folder);
    file.setFileName(title);
    const size_t dot = title.rfind('.');
    // Only the part after the last dot counts, in any case: "Set.QXL" stays as it is, while
    // "Mix.v2" gets the extension added.
    const bool hasQxl = dot != std::string::npos &&
                        compareNoCase(std::string_view(title).substr(dot + 1), std::string_view("qxl")) == 0;
    if (!hasQxl) file.appendExtension("qxl", false);
    if (!qxlPlaylistFileType.isNone()) file.setType(qxlPlaylistFileType);
    return file;
}

// The two flags belong to the caller's run, so one "always" answer settles all later files without
// a question. Without an application there is nobody to ask, and the existing file is kept.
ExportTracksJob::Outcome ExportTracksJob::askExisting(const std::string& fileName, bool& alwaysOverwrite,
                                                      bool& alwaysSkip) {
    if (alwaysSkip) return Outcome::Skip;
    if (alwaysOverwrite) return Outcome::Copy;
    if (!application_) return Outcome::Skip;
    const int32_t answer = application_->showMessage(
        "\"" + fileName + "\" already exists.\n\nOverwrite File ?", buttonsYesNoCancel);
    if (answer == AnswerYes) {
        const int32_t always = application_->showMessage("Always overwrite files ?", buttonsYesNoCancel);
        if (always == AnswerYes) alwaysOverwrite = true;
        // Cancel at the second question ends the whole export, even though the first answer was
        // Yes.
        if (always == AnswerCancel) return Outcome::Cancel;
        return Outcome::Copy;
    }
    if (answer == AnswerNo) {
        const int32_t always =
            application_->showMessage("Always skip already existing files ?", buttonsYesNoCancel);
        if (always == AnswerYes) alwaysSkip = true;
        if (always == AnswerCancel) return Outcome::Cancel;
        return Outcome::Skip;
    }
    return Outcome::Cancel;
}

// True means carry on, not that the file was copied: Ignore returns true as well, so the caller
// checks for the file itself. Without an application a failure aborts.
bool ExportTracksJob::copyWithRetry(const Path& from, const Path& to) {
    for (;;) {
        if (copyFile(from, to, false)) return true;
        const int32_t answer =
            application_ ? application_->showMessage("Could not copy file.", buttonsAbortRetryIgnore)
                         : int32_t(AnswerAbort);
        if (answer == AnswerRetry) continue;
        if (answer == AnswerIgnore) return true;
        return false;
    }
}

void ExportTracksJob::work() {
    created_.clear();
    if (!source_) return;
    int32_t n = 0;
    // A first pass over the selection only counts it, for the total in the "[i / n]" text.
    for (int32_t row = source_->firstSelected(); row >= 0 && !cancelled(); row = source_->nextSelected(row))
        ++n;
    if (n == 0) return;

    const std::string targetFolder = destination_.folder();
    Playlist exported;
    bool alwaysOverwrite = false;
    bool alwaysSkip = false;
    int32_t i = 0;
    for (int32_t row = source_->firstSelected(); row >= 0 && !cancelled(); row = source_->nextSelected(row)) {
        const Track* track = source_->track(row);
        if (!track) continue;
        // Works on a copy, because the location is changed below and the source list must keep its
        // own.
        Track record(*track);
        Path from;
        if (!record.getLocation(from)) {
            // A track without a location still counts towards i, so the display reaches n, but it
            // is not exported.
            ++i;
            continue;
        }
        ++i;
        char counter[48];
        std::snprintf(counter, sizeof counter, "   [%i / %i]", i, n);
        setText("Copying ... " + fileNameOf(from) + counter);
        progressHook();
        step();

        Path dest;
        dest.setFolder(targetFolder);
        dest.setFileName(fileNameOf(from));

        bool copied = false;
        if (sameFile(from, dest)) {
            // Exporting into the track's own folder: the file is already where it goes. Copying it onto
            // itself could only damage it, and a later clean-up must never take it.
        } else {
            // Must be read before copying, since afterwards the file exists either way. Two tracks
            // with the same file name from different folders meet here too: the second finds the
            // first one's copy.
            const bool existed = fileExists(dest);
            Outcome outcome = Outcome::Copy;
            if (existed) outcome = askExisting(fileNameOf(from), alwaysOverwrite, alwaysSkip);
            if (outcome == Outcome::Cancel) {
                // The clean-up below depends on cancelled(), so the cancel is raised before
                // leaving the loop.
                onCancel();
                break;
            }
            if (outcome == Outcome::Copy) {
                if (!copyWithRetry(from, dest)) {
                    onCancel();
                    break;
                }
                copied = fileExists(dest);
                // Only files that were not there before are listed, so a cancel deletes new copies
                // and leaves overwritten files in place.
                if (copied && !existed) created_.push_back(dest);
            }
        }
        // Skipped files get the new location as well: the playlist then refers to the file already
        // in the target folder.
        record.setLocation(dest);
        // The tags go into the copy this run made, never into the user's original.
        if (writeTags_ && copied) record.writeTags(false);
        // Added after the location and tags are settled, so the playlist entry is built from the
        // finished record.
        exported.addTrack(&record, false, false, false, false, false);
    }

    // Covers a cancel from the window as well as one from the questions above. No playlist is
    // written and the result is not set.
    if (cancelled()) {
        setText("Cleaning up.");
        for (const Path& file : created_)
            deleteFile(file);
        created_.clear();
        return;
    }
    setText("Writing Playlist...");
    exported.writeQxl(playlistPath(targetFolder, title_), nullptr, nullptr);
    // Read by the GUI thread only after the work has returned (the done flag orders it).
    setResult(1);
}

// ---------------------------------------------------------------------------------------------------------

WriteTagsJob::WriteTagsJob(FormViewSite* owner, Track** tracks, int32_t count, JobApplication* application)
    : ProgressJob(owner, nullptr, true), tracks_(tracks), count_(count), application_(application) {
    setRange(progressRange);
    showCancel(true);
}

// Returns true when the job should stop, which the caller checks before it touches the file.
bool WriteTagsJob::reportFile(const Path& file) {
    setText(file.fullPath());
    progressHook();
    step();
    return cancelled();
}

void WriteTagsJob::work() {
    for (int32_t i = 0; i < count_; ++i) {
        Track* track = tracks_ ? tracks_[i] : nullptr;
        // A missing array or an empty entry is passed over without counting as a failure.
        if (!track) continue;
        Path location;
        if (!track->getLocation(location)) continue;
        // Comes before the MP3 check, which needs the type to be known.
        identifyFileType(location);
        if (reportFile(location)) return;
        if (!isMp3File(location)) {
            // Other file types only raise this flag: they do not clear allWritten and are not
            // listed in notWritten.
            unsupportedType = true;
            continue;
        }
        TagWriteFailure failure;
        // A failed write does not end the job; the path and the reason are kept and the next track
        // follows.
        if (!track->writeTags(false, &failure)) {
            allWritten = false;
            notWritten.push_back({location.fullPath(), failure});
        }
        // Sets all 32 bits, after a failed write too. Tracks skipped above keep their mask.
        track->changeMask = 0xFFFFFFFFu;
    }
}
