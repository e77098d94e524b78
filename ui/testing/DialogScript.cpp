/*
 * Plays scripted user input into modal dialogs from the idle handler of the headless video
 * back-end. The builder methods queue steps; each idle call takes the innermost running dialog,
 * finds its script through scriptOf and lets play handle the front step by posting window events,
 * moving the held clock or calling test code. Bindings and abandoned dialogs are kept by run
 * serial, so they belong to one run of a dialog. A dialog that cannot go on is reported and closed
 * by abandon, and the destructor reports scripts that were not used up.
 */
#include "ui/testing/DialogScript.h"

#include "ui/src/ModalDialog.h"
#include "ui/src/ProgressJob.h"

#include "xgl/src/Control.h"
#include "xgl/src/FormView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using platform::HeadlessVideo;
using platform::VideoEvent;
using platform::VideoEventType;

namespace {

// Other keys are posted with scan code 0, so code that reads scan codes cannot tell them apart.
int scanCodeOf(int32_t virtualKey) {
    switch (virtualKey) {
    case 0x0D:
        return 0x1C;
    case 0x1B:
        return 0x01;
    default:
        return 0;
    }
}

std::string describe(ModalDialog& dialog) {
    std::string text = "dialog \"" + dialog.title() + "\"";
    if (FormView* view = dialog.view())
        if (Form* form = view->formAtSlot(0)) text += " (form " + std::to_string(form->id()) + ")";
    return text;
}

} // namespace

DialogScript& DialogScript::click(int32_t controlId) {
    steps_.push_back(Step(Kind::Click, controlId));
    return *this;
}

DialogScript& DialogScript::key(int32_t virtualKey) {
    steps_.push_back(Step(Kind::Key, virtualKey));
    return *this;
}

DialogScript& DialogScript::type(const std::string& text) {
    // One event carries at most kMaxEventText bytes, so longer text becomes several steps, and
    // remaining() counts each of them. Empty text adds no step.
    for (size_t at = 0; at < text.size(); at += platform::kMaxEventText) {
        Step step{Kind::Type};
        step.text = text.substr(at, platform::kMaxEventText);
        steps_.push_back(std::move(step));
    }
    return *this;
}

DialogScript& DialogScript::closeBox() {
    steps_.push_back(Step(Kind::CloseBox));
    return *this;
}

DialogScript& DialogScript::advance(uint32_t ms) {
    steps_.push_back(Step(Kind::Advance, static_cast<int32_t>(ms)));
    return *this;
}

DialogScript& DialogScript::waitUntil(std::function<bool()> condition, std::string what) {
    Step step{Kind::Wait};
    step.condition = std::move(condition);
    step.text = std::move(what);
    steps_.push_back(std::move(step));
    return *this;
}

DialogScript& DialogScript::call(std::function<void(ModalDialog&)> action) {
    Step step{Kind::Call};
    step.action = std::move(action);
    steps_.push_back(std::move(step));
    return *this;
}

DialogScripts::DialogScripts(HeadlessVideo& video) : video_(video) {
    // Holding at the present time stops the clock without a jump.
    video_.holdClockAt(video_.nowMs());
    video_.setIdleHandler([this] { return idle(); });
}

DialogScripts::~DialogScripts() {
    // The handler captures this, so it must be gone before the runner is.
    video_.setIdleHandler({});
    video_.holdClockAt(platform::VideoBackend::kNoDeadline);
    for (const auto& script : scripts_) {
        // A script counts as used once it is bound to a dialog, even if that dialog was abandoned
        // later.
        const bool used = std::any_of(bound_.begin(), bound_.end(),
                                      [&](const auto& entry) { return entry.second == script.get(); });
        const std::string name =
            script->form_ >= 0 ? "form " + std::to_string(script->form_) : "\"" + script->title_ + "\"";
        if (!used)
            ADD_FAILURE() << "no dialog for the script of " << name << " opened";
        else if (script->remaining() != 0)
            ADD_FAILURE() << "the dialog of " << name << " ended with " << script->remaining()
                          << " steps not played";
    }
}

DialogScript& DialogScripts::forTitle(const std::string& title) {
    // Each script has its own allocation, so the returned references and the pointers in bound_
    // stay valid when the vector grows.
    scripts_.push_back(std::make_unique<DialogScript>());
    scripts_.back()->title_ = title;
    return *scripts_.back();
}

DialogScript& DialogScripts::forForm(int32_t formId) {
    scripts_.push_back(std::make_unique<DialogScript>());
    scripts_.back()->form_ = formId;
    return *scripts_.back();
}

// Binds a dialog run to the first free script that fits and returns the same one on later calls. A
// bound script is never given to another run, so two scripts armed for the same title serve two
// dialogs of that title in the order they were armed.
DialogScript* DialogScripts::scriptOf(ModalDialog* dialog) {
    auto found = bound_.find(dialog->runSerial());
    if (found != bound_.end()) return found->second;
    // Reached once per run: a bound run has returned above, and idle abandons a run without a
    // script and does not ask again.
    opened_.push_back(dialog->title());
    Form* first = dialog->view() ? dialog->view()->formAtSlot(0) : nullptr;
    for (const auto& script : scripts_) {
        const bool taken = std::any_of(bound_.begin(), bound_.end(),
                                       [&](const auto& entry) { return entry.second == script.get(); });
        if (taken) continue;
        // A form id of 0 or more decides alone; the title counts only while form_ is still -1.
        const bool matches =
            script->form_ >= 0 ? (first && first->id() == script->form_) : script->title_ == dialog->title();
        if (!matches) continue;
        bound_[dialog->runSerial()] = script.get();
        return script.get();
    }
    return nullptr;
}

HeadlessVideo::IdleAnswer DialogScripts::idle() {
    const std::vector<ModalDialog*>& running = ModalDialog::running();
    if (running.empty()) {
        // Nobody to script: the loop belongs to the test, and time runs free.
        video_.holdClockAt(platform::VideoBackend::kNoDeadline);
        return HeadlessVideo::IdleAnswer::Acted;
    }
    // Only the innermost dialog is played, so the script of an outer dialog rests until the inner
    // one has ended.
    ModalDialog& dialog = *running.back();
    if (abandoned_.count(dialog.runSerial())) {
        // Ended already: the wake gets its loop out of the wait.
        video_.wake();
        return HeadlessVideo::IdleAnswer::NothingYet;
    }
    DialogScript* script = scriptOf(&dialog);
    if (!script) {
        abandon(dialog, " opened with no script");
        return HeadlessVideo::IdleAnswer::Acted;
    }
    // This is tested on the idle call after the last step, so the loop has had its chance to act
    // on that step and close the dialog.
    if (script->steps_.empty()) {
        abandon(dialog, " was left open with nothing scripted");
        return HeadlessVideo::IdleAnswer::Acted;
    }
    return play(dialog, *script);
}

// Plays the front step and removes it. A wait whose condition does not hold yet stays in front and
// is tried again on the next idle call.
HeadlessVideo::IdleAnswer DialogScripts::play(ModalDialog& dialog, DialogScript& script) {
    DialogScript::Step& step = script.steps_.front();
    switch (step.kind) {
    case DialogScript::Kind::Click:
        postClick(dialog, step.value);
        break;
    case DialogScript::Kind::Key:
        postKey(dialog, step.value);
        break;
    case DialogScript::Kind::Type: {
        VideoEvent event;
        event.type = VideoEventType::Text;
        event.window = dialog.handle();
        std::memcpy(event.text, step.text.data(),
                    std::min<size_t>(step.text.size(), platform::kMaxEventText));
        video_.post(event);
        break;
    }
    case DialogScript::Kind::CloseBox: {
        VideoEvent event;
        event.type = VideoEventType::Close;
        event.window = dialog.handle();
        video_.post(event);
        break;
    }
    case DialogScript::Kind::Advance:
        // With the clock held at 1000, advance(300) holds it at 1300.
        video_.holdClockAt(video_.nowMs() + static_cast<uint64_t>(step.value));
        break;
    case DialogScript::Kind::Wait: {
        const auto now = std::chrono::steady_clock::now();
        // The first try of a wait stamps its start and later tries keep it, so the limit covers
        // the whole wait. Real time is used because the virtual clock is held meanwhile.
        if (!waiting_) {
            waiting_ = true;
            waitStart_ = now;
        }
        // The condition is asked before the limit, so one that comes true late still passes.
        if (!step.condition()) {
            if (now - waitStart_ < waitLimit) return HeadlessVideo::IdleAnswer::NothingYet;
            // The step lies in the deque that is cleared below, so its text is copied first.
            const std::string what = step.text;
            waiting_ = false;
            // Emptied so that the destructor does not report the unplayed steps as a second
            // failure.
            script.steps_.clear();
            abandon(dialog, " waited in vain for " + what);
            return HeadlessVideo::IdleAnswer::Acted;
        }
        waiting_ = false;
        break;
    }
    case DialogScript::Kind::Call: {
        // The step leaves the script before it runs: the action may open a dialog of its own.
        auto action = std::move(step.action);
        script.steps_.pop_front();
        action(dialog);
        // Returns past the shared pop below, which would otherwise drop the following step
        // unplayed.
        return HeadlessVideo::IdleAnswer::Acted;
    }
    }
    script.steps_.pop_front();
    return HeadlessVideo::IdleAnswer::Acted;
}

void DialogScripts::abandon(ModalDialog& dialog, const std::string& why) {
    ADD_FAILURE() << describe(dialog) << why;
    // Remembering the serial keeps idle from reporting or playing this dialog again while its loop
    // is ending.
    abandoned_.insert(dialog.runSerial());
    // Closing ends only the modal loop, and runJob still waits for the work to return, so the job
    // is told to cancel before the close.
    if (auto* job = dynamic_cast<ProgressJob*>(&dialog)) job->setCancelled();
    dialog.close();
    video_.wake();
}

void DialogScripts::postClick(ModalDialog& dialog, int32_t controlId) {
    FormView* view = dialog.view();
    Control* control = nullptr;
    Form* form = nullptr;
    // Only shown forms can be clicked: a dialog with pages shares control ids between them.
    for (uint32_t i = 0; view && i < view->formCount() && !control; ++i) {
        // The loop stops as soon as a control is found, so form is then the one that holds it, as
        // the conversion to window coordinates needs.
        form = view->formAtSlot(i);
        control = form && form->isActive() ? form->findControl(controlId) : nullptr;
    }
    if (!control) {
        // The failure is recorded but the step still counts as played, and the script goes on with
        // the next one.
        ADD_FAILURE() << describe(dialog) << " has no control " << controlId << " to click";
        return;
    }
    Rect rect = control->bounds();
    view->formRectToWindow(form, rect);
    VideoEvent event;
    event.window = dialog.handle();
    // The centre of the converted rectangle: edges 204 and 284 give x 244, edges 80 and 104 give y
    // 92.
    event.x = (rect.left + rect.right) / 2;
    event.y = (rect.top + rect.bottom) / 2;
    event.button = platform::MouseLeft;
    event.clicks = 1;
    // The move is posted first, so the pointer is over the control when the press arrives.
    event.type = VideoEventType::MouseMove;
    video_.post(event);
    event.type = VideoEventType::MouseDown;
    video_.post(event);
    event.type = VideoEventType::MouseUp;
    video_.post(event);
}

void DialogScripts::postKey(ModalDialog& dialog, int32_t virtualKey) {
    VideoEvent event;
    event.window = dialog.handle();
    event.virtualKey = virtualKey;
    event.scanCode = scanCodeOf(virtualKey);
    event.type = VideoEventType::KeyDown;
    video_.post(event);
    event.type = VideoEventType::KeyUp;
    video_.post(event);
}
