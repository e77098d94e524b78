#pragma once
// The long operations on the track collection that run as progress jobs: importing a folder, exporting the
// selected tracks to a folder, and writing ID3 tags. Each lives on the stack of its command, is titled, run
// with ThreadedDialog::runJob and read afterwards; each keeps pointers to what the caller owns.
//
// Threads: work() and the progress callbacks run on the job thread while the GUI thread runs the progress
// dialog and waits; the collection and the lists are used from the job thread meanwhile (nothing else
// touches them while the modal dialog runs). Questions go through JobApplication::showMessage, which hands
// them to the GUI thread. cancelled() is set on the GUI thread and read here.

#include "ui/src/ProgressJob.h"

#include "collection/FileProgress.h"
#include "collection/TagAccess.h"
#include "gp/src/Common/Path.h"

#include <cstdint>
#include <string>
#include <vector>

class JobApplication;
class Playlist;
class Track;

// A folder's files into the collection: the folder scan into a temporary list (cancellable), then the import
// of the whole list into the collection (not cancellable). A cancelled scan leaves the collection as it was.
class CollectionImportJob : public ProgressJob, public FileProgress {
public:
    CollectionImportJob(FormViewSite* owner, const Path* folder, bool includeSubfolders, Playlist* collection,
                        Playlist* importList, const Track* defaults, JobApplication* application,
                        bool overwrite);

    void work() override;
    // The text follows the folders as the scan enters them; every tenth new folder calls the progress hook.
    bool onFile(const Path& file) override;

    bool complete = false;
    std::string lastFolder;
    int32_t folderChanges = 0;

private:
    const Path* folder_;
    bool includeSubfolders_;
    Playlist* collection_;
    Playlist* importList_;
    const Track* defaults_;
    JobApplication* application_;
    bool overwrite_;
};

// The selected rows of a list copied into a folder, with an optional tag write into each copy and a QXL
// playlist of the copies named from the title. Existing files are asked about (overwrite, skip, remembered
// for the run); a copy onto the file itself never happens (the file is already there, and it is never
// deleted). A cancel deletes the files this run created and writes no playlist. The dialog's result is 1
// when the run went through to the playlist, else 0 (cancelled, or nothing selected).
class ExportTracksJob : public ProgressJob {
public:
    ExportTracksJob(FormViewSite* owner, JobApplication* application, const Path& destination,
                    Playlist* source, const std::string& title, bool writeTags);

    void work() override;

    // The playlist file of a title in a folder: the title with "qxl" appended unless it ends in ".qxl" in any
    // case.
    static Path playlistPath(const std::string& folder, const std::string& title);

    // What the last run left in the destination (for the caller and the tests).
    const std::vector<Path>& created() const { return created_; }

private:
    enum class Outcome { Copy, Skip, Cancel };
    Outcome askExisting(const std::string& fileName, bool& alwaysOverwrite, bool& alwaysSkip);
    bool copyWithRetry(const Path& from, const Path& to);

    JobApplication* application_;
    Path destination_;
    Playlist* source_;
    std::string title_;
    bool writeTags_;
    std::vector<Path> created_;
};

// ID3 tags written into MP3 files; other types only mark unsupportedType. Every MP3 track's change mask
// becomes all ones, also when its write failed.
class WriteTagsJob : public ProgressJob {
public:
    WriteTagsJob(FormViewSite* owner, Track** tracks, int32_t count, JobApplication* application);

    void work() override;
    // Shows the file and steps the bar; true asks the work to stop (cancelled).
    virtual bool reportFile(const Path& file);

    bool allWritten = true;
    bool unsupportedType = false;
    // The MP3 files whose tags were not written, and why.
    std::vector<FailedTagWrite> notWritten;

private:
    Track** tracks_;
    int32_t count_;
    JobApplication* application_;
};
