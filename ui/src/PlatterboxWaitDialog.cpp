/*
 * Polls the presence test until the interface is ready or the user cancels, and shows each state
 * on the way. The loop knows only the progress interface; run() wraps the dialog in an adapter and
 * hands it over together with the presence test and the pause.
 */
#include "ui/src/PlatterboxWaitDialog.h"

#include "engine/turntable/PlatterboxPresence.h"

#include <chrono>
#include <thread>

void runPlatterboxWait(PlatterboxWaitProgress& progress, const PresenceTest& presence,
                       const PauseFunction& pause) {
    // Only this first test forbids a restart of the loader.
    int32_t state = presence(false);
    for (;;) {
        // Taken before the pass, so a ready state still gets its step and its pause before the
        // loop ends; the text and caption then stay as they were.
        const bool lastPass = state == platterboxReady;
        if (state == platterboxNotConnected) {
            progress.setText(PlatterboxWaitDialog::notConnectedText);
            progress.setCaption("Continue");
        } else if (state == platterboxNotReady) {
            progress.setText(PlatterboxWaitDialog::configuringText);
            progress.setCaption("Cancel");
        }
        progress.step();
        progress.progressHook();
        pause(PlatterboxWaitDialog::passPauseMs);
        if (lastPass) return;
        state = presence(true);
        // Looked at after the test, so a press during the pause still costs one more test, and its
        // state is not shown.
        if (progress.cancelled()) return;
    }
}

PlatterboxWaitDialog::PlatterboxWaitDialog(FormViewSite* owner, PresenceTest presence, PauseFunction pause)
    : ProgressJob(owner, nullptr, true), presence_(std::move(presence)), pause_(std::move(pause)) {
    if (!presence_) presence_ = [](bool allowRestart) { return platterboxPresence(allowRestart); };
    if (!pause_) pause_ = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    setCancelOnEscape(true);
    showCancel(true);
    // With 10 the bar runs 1 to 9 and back to 0, so one round takes ten passes, at least 3 seconds
    // of pauses.
    setRange(range);
}

void PlatterboxWaitDialog::run() {
    class Adapter : public PlatterboxWaitProgress {
    public:
        explicit Adapter(PlatterboxWaitDialog& dialog) : dialog_(dialog) {}
        void setText(std::string text) override { dialog_.setText(std::move(text)); }
        void setCaption(std::string caption) override { dialog_.setCancelCaption(std::move(caption)); }
        void step() override { dialog_.step(); }
        void progressHook() override { dialog_.progressHook(); }
        bool cancelled() override { return dialog_.cancelled(); }

    private:
        PlatterboxWaitDialog& dialog_;
    };
    Adapter adapter(*this);
    runPlatterboxWait(adapter, presence_, pause_);
}
