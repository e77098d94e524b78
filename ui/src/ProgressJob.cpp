/*
 * Carries progress from a working thread to the controls of a form. Setters record the newest
 * values in a pending state under the lock and then call changed(), which applies them at once on
 * the GUI thread; otherwise they wait for the form's next timer event. Cancelling takes a separate
 * path: an atomic flag that the work has to poll.
 */
#include "ui/src/ProgressJob.h"

#include "resources/forms/DialogForms.h"

#include "xgl/src/FormView.h"
#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/Switch.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/GuiCalls.h"

#include <utility>

using namespace dialogforms;

ProgressJob::ProgressJob(FormViewSite* owner, FormView* view, bool ownsView)
    : ThreadedDialog(owner, view, ownsView) {
    setCancelOnEscape(true);
    FormView* v = this->view();
    v->setAutoSizeWindow(true);
    form_.setResourceProvider(site().provider());
    form_.load(progressFormId);
    v->appendForm(&form_, true);
    form_.setControlVisible(progressBar, false);
    if (Control* cancel = form_.findControl(progressCancel)) {
        cancel->addListener(this);
        cancel->setVisible(false);
    }
}

ProgressJob::~ProgressJob() {
    // The button may be gone already, since applyPending deletes it after removeCancelButton.
    if (Control* cancel = form_.findControl(progressCancel)) cancel->removeListener(this);
}

// Does not call the base version, whose close() would end the dialog while the work still runs.
int32_t ProgressJob::onCancel() {
    cancelled_.store(true);
    return 0;
}

bool ProgressJob::onControlEvent(int32_t controlId, int32_t, const void*) {
    if (controlId == progressCancel) cancelled_.store(true);
    return true;
}

// Only the newest value is kept: two texts set between ticks show just the second. In every setter
// the inner block releases the lock before changed(), because applyPending takes the same
// non-recursive mutex and would deadlock on the GUI thread.
void ProgressJob::setText(std::string text) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        pending_.text = std::move(text);
    }
    changed();
}

void ProgressJob::setRange(uint32_t n) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The position and maximum are kept here besides the pending copies, so step() can count
        // on after those were applied and cleared, without reading the bar.
        position_ = 0;
        maximum_ = n;
        pending_.maximum = n;
        pending_.position = 0;
    }
    changed();
}

void ProgressJob::setPosition(uint32_t position) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        position_ = position;
        pending_.position = position;
    }
    changed();
}

void ProgressJob::step() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        uint32_t p = position_ + 1;
        // With a maximum of 10, position 8 goes to 9 and then to 0; 10 itself is not reached. A
        // maximum of 0 or 1 keeps the position at 0.
        if (p >= maximum_) p = 0;
        position_ = p;
        pending_.position = p;
    }
    changed();
}

void ProgressJob::showCancel(bool show) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        pending_.cancelShown = show;
    }
    changed();
}

void ProgressJob::setCancelCaption(std::string caption) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        pending_.caption = std::move(caption);
    }
    changed();
}

void ProgressJob::removeCancelButton() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        pending_.removeCancel = true;
    }
    changed();
}

uint32_t ProgressJob::position() const {
    std::lock_guard<std::mutex> hold(lock_);
    return position_;
}

uint32_t ProgressJob::maximum() const {
    std::lock_guard<std::mutex> hold(lock_);
    return maximum_;
}

void ProgressJob::changed() {
    if (isGuiThread()) applyPending();
}

void ProgressJob::applyPending() {
    Pending due;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Takes the whole batch and leaves an empty one. The controls are then changed without the
        // lock, so the job thread need not wait for them. An unset optional leaves its control
        // alone, while an empty text clears the label.
        due = std::exchange(pending_, Pending{});
    }
    if (due.text)
        if (auto* label = dynamic_cast<Label*>(form_.findControl(progressText)))
            label->setTextString(*due.text);
    if (auto* bar = dynamic_cast<LevelMonitor*>(form_.findControl(progressBar))) {
        // The maximum goes first so that a position from the same batch meets the new range.
        if (due.maximum) {
            bar->setMaximum(*due.maximum);
            bar->setVisible(true);
        }
        if (due.position) bar->setValue(static_cast<int32_t>(*due.position));
    }
    if (due.removeCancel) {
        // The listener comes off before the control is deleted. The lookup below then finds no
        // button, so a caption or visibility from the same batch is dropped.
        if (Control* cancel = form_.findControl(progressCancel)) cancel->removeListener(this);
        form_.deleteControl(progressCancel);
    }
    if (auto* cancel = dynamic_cast<Switch*>(form_.findControl(progressCancel))) {
        if (due.caption) cancel->setText(due.caption->c_str());
        if (due.cancelShown) cancel->setVisible(*due.cancelShown);
    }
}

bool ProgressJob::ProgressForm::handleEvent(int32_t id, void* data) {
    if (id == EventTimer) job_.applyPending();
    return Form::handleEvent(id, data);
}
