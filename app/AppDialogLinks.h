#pragma once
// The narrow faces the user interface's dialogs and jobs ask of the application: JobApplication for the
// collection jobs (questions from the job thread, the audio mute, the track file types) and TrackEditHost for
// the track edit dialog (tag writing with progress, the track file chooser). Each lives on the stack of the
// command that runs the dialog and forwards to the application object, which outlives it.

#include "ui/dialogs/TrackEditDialog.h"
#include "ui/jobs/JobApplication.h"

class DjApp;

class AppJobLink : public JobApplication {
public:
    explicit AppJobLink(DjApp& app) : app_(app) {}

    // Any thread: the application's message box asks on the GUI thread and waits for the answer.
    int32_t showMessage(const std::string& text, int32_t buttonSet) override;
    void setMuted(bool on) override;
    FileTypeGroup trackFileGroup() override;

private:
    DjApp& app_;
};

class AppTrackEditLink : public TrackEditHost {
public:
    explicit AppTrackEditLink(DjApp& app) : app_(app) {}

    bool writeTagsWithProgress(const std::vector<Track*>& tracks) override;
    bool chooseTrackFile(Path& file, Window* parent) override;

private:
    DjApp& app_;
};
