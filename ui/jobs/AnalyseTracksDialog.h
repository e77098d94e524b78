#pragma once
// The analysis of a list's tracks (form 18): label 1 names the file, bar 10000 follows the file and bar
// 10001 the whole run, label 2 counts the tracks; the mute switch 24 silences the audio meanwhile (hidden in
// live mode). Its own Cancel (button 4, Esc, the close box) sets cancelled and unmutes at once; the dialog
// stays open until the analysis stops at its next report.
//
// Threads: work() and the AnalyseListener calls run on the job thread. They never touch a control: each
// change is posted to the GUI thread (GuiCalls.h) through a shared state that the dialog cuts loose when it
// is destroyed, so a call still queued then changes nothing. cancelled is written on the GUI thread and read
// on the job thread.

#include "ui/src/ThreadedDialog.h"

#include "collection/analysis/AnalyseListener.h"
#include "collection/analysis/TrackAnalysis.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class JobApplication;
class Playlist;

class AnalyseTracksDialog : public ThreadedDialog, public AnalyseListener, protected ControlListener {
public:
    AnalyseTracksDialog(FormViewSite* owner, Playlist* playlist, JobApplication* application);
    ~AnalyseTracksDialog() override;

    void work() override;
    bool onTrackProgress(const Path& location, int32_t index, int32_t count) override;
    bool onPercent(int32_t percent) override;
    // Sets cancelled and unmutes; the dialog stays open until the work returns. 1.
    int32_t onCancel() override;

    // Set by the caller before the run.
    bool hideMute = false;
    bool reanalyse = false;
    // The outcome.
    std::atomic<bool> cancelled{false};
    bool failed = false;
    // The tracks that failed and those whose tags could not be written, for the caller's summary.
    AnalysisReport report;
    int32_t trackIndex = 0;
    int32_t trackCount = 0;

    Form& form() { return form_; }

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    struct Shared;
    // Runs change on the GUI thread with the form, unless the dialog is gone by then.
    void post(std::function<void(Form&)> change);

    Playlist* playlist_;
    JobApplication* application_;
    Form form_;
    std::shared_ptr<Shared> shared_;
};
