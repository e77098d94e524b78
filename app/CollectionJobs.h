#pragma once
// The two progress jobs of the collection itself: loading it at start (the collection, the nine cases, the
// iTunes library, then the check of every track's file) and storing it into a new file. Each is built on
// the stack of its command (DjApp::loadCollection, DjApp::saveCollection), run with
// ThreadedDialog::runJob and read afterwards.
//
// Threads: work and onFile run on the job thread while the GUI thread runs the dialog; the collection and
// the cases are not touched elsewhere meanwhile. Construction, running and reading: GUI thread.

#include "collection/FileProgress.h"
#include "gp/src/Common/Path.h"
#include "ui/src/ProgressJob.h"

#include <string>

class DjApp;
class Playlist;

class LoadCollectionJob : public ProgressJob, public FileProgress {
public:
    static constexpr uint32_t progressRange = 1000;

    LoadCollectionJob(FormViewSite* owner, DjApp& app, Playlist* collection, const Path& file);

    void work() override;
    // One step of the bar; the reading is never stopped.
    bool onFile(const Path& file) override;

    // The iTunes library was to be imported and could not be read.
    bool itunesFailed = false;
    // The collection file was read (false also when there was none).
    bool collectionRead = false;

private:
    DjApp& app_;
    Playlist* collection_;
    Path file_;
};

class StoreCollectionJob : public ProgressJob, public FileProgress {
public:
    static constexpr uint32_t progressRange = 1000;

    // caption null: "Storing Collection...". Without showCancel the store cannot be cancelled at all: Esc
    // and the window's close box are ignored too.
    StoreCollectionJob(FormViewSite* owner, DjApp& app, const Path* target, Playlist* list,
                       const char* caption, bool showCancel);

    // Cancels only a store shown with its Cancel button.
    int32_t onCancel() override;

    // Writes the list; the dialog's result is 1 when the file was written completely, else 0.
    void work() override;
    // The progress hook and one step; true (stop) once the user cancelled.
    bool onFile(const Path& file) override;

    // Why the file could not be written: the system's error number, 0 when unknown or cancelled. Read
    // once the job has run.
    int writeError = 0;

private:
    DjApp& app_;
    const Path* target_;
    Playlist* list_;
    std::string caption_;
    bool cancellable_;
};
