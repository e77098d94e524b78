/*
 * Runs a playlist analysis on the job thread and shows its progress in a form that belongs to the
 * GUI thread. work() hands this object to analysePlaylist as its listener, and each report turns
 * into a small closure that post() carries over to the form. Stopping is cooperative: onCancel()
 * raises a flag, and the next report returns it to the analysis. trackIndex and trackCount, stored
 * by the track report, let the percent report work out the overall position.
 */
#include "ui/jobs/AnalyseTracksDialog.h"

#include "ui/jobs/JobApplication.h"

#include "resources/forms/JobOptionForms.h"

#include "collection/Playlist.h"
#include "collection/analysis/TrackAnalysis.h"

#include "gp/src/Common/Path.h"

#include "xgl/src/FormView.h"
#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/Switch.h"

#include "uia/src/GuiCalls.h"

#include <cstdio>
#include <mutex>
#include <string>

using namespace analyseForm;

// Held by shared_ptr in the dialog and in each queued closure, so the lock and the pointer outlive
// the dialog for as long as a call is pending.
struct AnalyseTracksDialog::Shared {
    std::mutex lock;
    Form* form = nullptr; // null once the dialog is gone
};

namespace {

void setLabel(Form& form, int32_t id, const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(form.findControl(id))) label->setTextString(text);
}

void setMonitor(Form& form, int32_t id, int32_t value) {
    if (auto* monitor = dynamic_cast<LevelMonitor*>(form.findControl(id))) monitor->setValue(value);
}

} // namespace

AnalyseTracksDialog::AnalyseTracksDialog(FormViewSite* owner, Playlist* playlist, JobApplication* application)
    : ThreadedDialog(owner, nullptr, true), playlist_(playlist), application_(application),
      shared_(std::make_shared<Shared>()) {
    setCancelOnEscape(true);
    FormView* v = view();
    v->setAutoSizeWindow(true);
    form_.setResourceProvider(site().provider());
    form_.load(id);
    v->appendForm(&form_, true);
    for (int32_t control : {mute, cancel})
        if (Control* c = form_.findControl(control)) c->addListener(this);
    shared_->form = &form_;
}

AnalyseTracksDialog::~AnalyseTracksDialog() {
    {
        // Taking the lock waits for a change that is being applied, so the form is not destroyed
        // under it.
        std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->form = nullptr;
    }
    for (int32_t control : {mute, cancel})
        if (Control* c = form_.findControl(control)) c->removeListener(this);
}

// The closure captures the shared state and not this, because it may run after the dialog has
// gone. The lock is not recursive and is held while change runs, so a change must not call post()
// itself on the GUI thread.
void AnalyseTracksDialog::post(std::function<void(Form&)> change) {
    std::shared_ptr<Shared> shared = shared_;
    auto apply = [shared, change = std::move(change)] {
        std::lock_guard<std::mutex> hold(shared->lock);
        if (shared->form) change(*shared->form);
    };
    if (isGuiThread())
        apply();
    else
        postGuiCall(std::move(apply));
}

void AnalyseTracksDialog::work() {
    if (hideMute)
        post([](Form& form) {
            for (int32_t control : {mute, muteLabel}) {
                form.setControlVisible(control, false);
                if (Control* c = form.findControl(control)) c->setEnabled(false);
            }
        });
    // Without a playlist the run counts as failed.
    const bool ok = playlist_ ? analysePlaylist(*playlist_, this, reanalyse, false, &report) : false;
    failed = !ok;
    if (application_) application_->setMuted(false);
}

bool AnalyseTracksDialog::onTrackProgress(const Path& location, int32_t index, int32_t count) {
    trackIndex = index;
    trackCount = count;
    // The share of tracks finished before this one: index 3 of 8 gives 300 / 8 = 37. An empty
    // count gives 0 and avoids a division by zero.
    const int32_t total = count > 0 ? index * 100 / count : 0;
    char counter[32];
    std::snprintf(counter, sizeof counter, "%i/%i", index + 1, count);
    // Path and counter are captured as copies, since the local buffer is gone when a queued call
    // runs.
    post([file = location.fullPath(), total, text = std::string(counter)](Form& form) {
        setLabel(form, analyseForm::file, file);
        setMonitor(form, analyseForm::total, total);
        setLabel(form, analyseForm::count, text);
    });
    progressHook();
    return cancelled.load();
}

bool AnalyseTracksDialog::onPercent(int32_t percent) {
    const bool withTotal = trackCount > 0;
    // Adds the current track's part to the finished ones: 50 percent of track index 2 out of 4
    // gives (50 + 200) / 4 = 62.
    const int32_t total = withTotal ? (percent + trackIndex * 100) / trackCount : 0;
    post([percent, withTotal, total](Form& form) {
        setMonitor(form, current, percent);
        if (withTotal) setMonitor(form, analyseForm::total, total);
    });
    progressHook();
    return cancelled.load();
}

int32_t AnalyseTracksDialog::onCancel() {
    cancelled.store(true);
    if (application_) application_->setMuted(false);
    return 1;
}

bool AnalyseTracksDialog::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return true;
    if (controlId == cancel) onCancel();
    if (controlId == mute && application_) {
        auto* button = dynamic_cast<Switch*>(form_.findControl(mute));
        application_->setMuted(button && button->value() == 1);
    }
    return true;
}
