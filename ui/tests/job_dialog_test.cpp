// Threaded dialogs and progress jobs with real job threads on the headless back-end (the scripts hold the
// virtual clock and wait for the work in real time), and the Platterbox wait: its loop against a fake
// presence and clock, and the dialog itself with a simulated interface arriving.

#include "support/DialogFixture.h"

#include "resources/forms/DialogForms.h"
#include "ui/src/PlatterboxWaitDialog.h"
#include "ui/src/ProgressJob.h"

#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/Switch.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace {

using namespace dialogforms;

// A gate the work waits at until the test opens it.
class Latch {
public:
    // Stays open once opened: nothing sets the flag back, so a wait that starts after open()
    // returns at once, and a second gate needs a second Latch.
    void open() {
        std::lock_guard<std::mutex> hold(lock_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(lock_);
        // The predicate covers both an open() that came before the wait and a wake-up with no
        // notify behind it; a bare wait would sleep on in the first case.
        changed_.wait(hold, [&] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

// A job whose work is a function given by the test. The function gets the job itself, so that it
// can report progress and read cancelled() from the job thread.
class LambdaJob : public ProgressJob {
public:
    LambdaJob(FormViewSite* owner, std::function<void(LambdaJob&)> body)
        : ProgressJob(owner, nullptr, true), body_(std::move(body)) {}
    void work() override { body_(*this); }

private:
    std::function<void(LambdaJob&)> body_;
};

class JobDialogTest : public DialogTest {
protected:
    std::string labelText(ProgressJob& job) {
        return dynamic_cast<Label&>(*job.form().findControl(progressText)).text();
    }
    LevelMonitor& bar(ProgressJob& job) {
        return dynamic_cast<LevelMonitor&>(*job.form().findControl(progressBar));
    }
    // A pointer, unlike the two helpers above: the button can be removed from the form, and null
    // then tells the test that it is gone.
    Switch* cancelButton(ProgressJob& job) {
        return dynamic_cast<Switch*>(job.form().findControl(progressCancel));
    }
};

// The work is over before the clock moves, yet the dialog closes only from its timer. At 280 ms it
// must still be open; the next 40 ms carry the clock past 300, and the poll closes it. The 7
// stored meanwhile comes back from runJob, so closing after the work writes no result of its own.
TEST_F(JobDialogTest, WorkDoneBeforeTheWindowClosesItOnTheFirstTickWithTheResultUntouched) {
    std::atomic<bool> ran{false};
    LambdaJob job(site.get(), [&](LambdaJob&) { ran = true; });
    DialogScripts scripts(*video);
    const uint64_t start = video->nowMs();
    scripts.forTitle("Job")
        .waitUntil([&] { return !job.working(); }, "the work")
        .call([](ModalDialog& d) { d.setResult(7); })
        .advance(280)
        .call([](ModalDialog& d) { EXPECT_TRUE(d.isCreated()) << "open until the poll"; })
        .advance(40);
    EXPECT_EQ(job.runJob(titled("Job"), 0), 7);
    EXPECT_TRUE(ran);
    EXPECT_EQ(video->nowMs() - start, 320u) << "the 300 ms timer's first tick";
    EXPECT_FALSE(job.done()) << "the tick took the flag";
    EXPECT_FALSE(job.cancelled());
    EXPECT_EQ(services.keySwitches, (std::vector<bool>{false, true}));
}

// The work is held at the latch, so both cancels arrive while it runs. A stretch of 640 ms spans
// two polls of the 300 ms timer, enough to show that neither Esc nor the close box ends the
// dialog. Once the work has finished, 320 ms more bring the poll that closes it.
TEST_F(JobDialogTest, EscapeCancelAndTheCloseBoxOnlyCancelWhileTheWorkRuns) {
    Latch release;
    std::atomic<bool> sawCancel{false};
    LambdaJob job(site.get(), [&](LambdaJob& self) {
        release.wait();
        sawCancel = self.cancelled();
    });
    job.showCancel(true);
    DialogScripts scripts(*video);
    scripts.forTitle("Job")
        .advance(40)
        .escape()
        .advance(640)
        .call([&](ModalDialog& d) {
            EXPECT_TRUE(job.cancelled());
            EXPECT_TRUE(d.isCreated()) << "Esc leaves the job open";
        })
        .closeBox()
        .advance(640)
        .call([&](ModalDialog& d) {
            EXPECT_TRUE(d.isCreated()) << "the close box becomes a cancel while the work runs";
            release.open();
        })
        .waitUntil([&] { return !job.working(); }, "the work")
        .advance(320);
    EXPECT_EQ(job.runJob(titled("Job"), 0), 0);
    EXPECT_TRUE(sawCancel);

    // The Cancel button sets the flag the same way.
    Latch second;
    // A fresh job, because the first one's cancel flag is already set and could not show what the
    // click does.
    LambdaJob clicked(site.get(), [&](LambdaJob&) { second.wait(); });
    clicked.showCancel(true);
    DialogScripts again(*video);
    again.forTitle("Job")
        .advance(40)
        .click(progressCancel)
        .advance(40)
        .call([&](ModalDialog&) {
            EXPECT_TRUE(clicked.cancelled());
            second.open();
        })
        .waitUntil([&] { return !clicked.working(); }, "the work")
        .advance(320);
    clicked.runJob(titled("Job"), 0);
}

// The job thread and the script take turns. The work makes its reports, changes the flag and stops
// at a latch; the script sees the flag, moves the clock 40 ms so that the reports are applied,
// checks the controls and opens the latch for the next round.
TEST_F(JobDialogTest, ProgressFromTheJobThreadReachesTheControlsOnTheGuiTick) {
    Latch reported;
    Latch finish;
    std::atomic<bool> waiting{false};
    LambdaJob job(site.get(), [&](LambdaJob& self) {
        self.setText("Loading Collection...");
        self.setRange(10);
        // Nine steps in a range of 10 bring the position to 9, the highest it shows; the tenth,
        // after the latch, wraps it to 0 instead of reaching 10.
        for (int i = 0; i < 9; ++i)
            self.step();
        self.setCancelCaption("Stop");
        self.showCancel(true);
        // Raised only after the reports of this round, so a script that sees it can count on all
        // of them being in.
        waiting = true;
        reported.wait();
        self.step(); // at maximum - 1: back to 0
        self.removeCancelButton();
        waiting = false;
        // Keeps the work running through the Esc in the script, which must cancel a job that no
        // longer has a button.
        finish.wait();
    });
    EXPECT_FALSE(bar(job).isVisible()) << "hidden until a range is set";
    EXPECT_FALSE(cancelButton(job)->isVisible());
    DialogScripts scripts(*video);
    scripts.forTitle("Job")
        .waitUntil([&] { return waiting.load(); }, "the first report")
        .call([&](ModalDialog&) {
            EXPECT_EQ(labelText(job), "Preparing operation...") << "nothing is applied off the GUI tick";
        })
        .advance(40)
        .call([&](ModalDialog&) {
            EXPECT_EQ(labelText(job), "Loading Collection...");
            EXPECT_TRUE(bar(job).isVisible());
            EXPECT_EQ(bar(job).maximum(), 10u);
            EXPECT_EQ(bar(job).value(), 9);
            ASSERT_NE(cancelButton(job), nullptr);
            EXPECT_TRUE(cancelButton(job)->isVisible());
            EXPECT_EQ(cancelButton(job)->text(), "Stop");
            reported.open();
        })
        .waitUntil([&] { return !waiting.load(); }, "the second report")
        .advance(40)
        .call([&](ModalDialog&) {
            EXPECT_EQ(job.position(), 0u);
            EXPECT_EQ(bar(job).value(), 0);
            EXPECT_EQ(cancelButton(job), nullptr) << "removed for good";
        })
        .escape()
        .advance(40)
        .call([&](ModalDialog&) {
            EXPECT_TRUE(job.cancelled()) << "Esc still cancels without the button";
            finish.open();
        })
        .waitUntil([&] { return !job.working(); }, "the work")
        .advance(320);
    job.runJob(titled("Job"), 0);
}

// The wait's loop on a fake progress, presence and clock.
class FakeWait : public PlatterboxWaitProgress {
public:
    // Filled in step with captions: the test reads both lists by one index, which must mean the
    // same pass.
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::vector<uint64_t> passTimes; // the clock at each step
    int hooks = 0;
    uint64_t clock = 0;
    int cancelAfterPasses = -1;

    void setText(std::string text) override { texts.push_back(std::move(text)); }
    void setCaption(std::string caption) override { captions.push_back(std::move(caption)); }
    void step() override { passTimes.push_back(clock); }
    void progressHook() override { ++hooks; }
    // Becomes true once that many passes have stepped; the default of -1 means never.
    bool cancelled() override { return cancelAfterPasses >= 0 && int(passTimes.size()) >= cancelAfterPasses; }
};

// Times follow from 300 ms of sleep a pass plus 1500 ms for restarting an interface that is
// present but not ready. In the first case the passes fall at 0, 300, 300 + 1500 + 300 = 2100 and
// 2400. A pass that is not ready asks again before a cancel ends the loop, so two passes make
// three calls, while a ready first look makes one.
TEST(PlatterboxWaitLoopTest, ShowsEachStateAndEndsWhenReadyOrCancelled) {
    struct Case {
        std::vector<int32_t> states; // answers of the presence test, first the one without restart
        int cancelAfterPasses;
        std::vector<std::string> captions;
        size_t presenceCalls;
        std::vector<uint64_t> passTimes;
    };
    const std::string wait = "Continue";
    const Case cases[] = {
        // Nothing plugged in, then the interface arrives, configures and is ready.
        {{0, 0, -1, 1}, -1, {"Continue", "Continue", "Cancel"}, 4, {0, 300, 2100, 2400}},
        // Ready at the first look: one pass without asking again.
        {{1}, -1, {}, 1, {0}},
        // The user presses Continue during the second pass.
        {{0, 0, 0, 0}, 2, {"Continue", "Continue"}, 3, {0, 300}},
        // Configuring for ever until Cancel.
        {{-1, -1, -1, -1}, 3, {"Cancel", "Cancel", "Cancel"}, 4, {0, 1800, 3600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.states));
        FakeWait progress;
        progress.cancelAfterPasses = c.cancelAfterPasses;
        size_t calls = 0;
        std::vector<bool> restarts;
        PresenceTest presence = [&](bool allowRestart) {
            restarts.push_back(allowRestart);
            // Past the end of the list the last answer repeats, while calls goes on counting.
            int32_t state = c.states.at(std::min(calls++, c.states.size() - 1));
            // A restart of a present but unready interface waits 1.5 s for the loader.
            if (allowRestart && state == -1) progress.clock += 1500;
            return state;
        };
        runPlatterboxWait(progress, presence, [&](uint32_t ms) { progress.clock += ms; });
        EXPECT_EQ(progress.captions, c.captions);
        EXPECT_EQ(calls, c.presenceCalls);
        EXPECT_EQ(progress.passTimes, c.passTimes);
        EXPECT_EQ(progress.hooks, int(progress.passTimes.size()));
        ASSERT_FALSE(restarts.empty());
        EXPECT_FALSE(restarts.front()) << "the first look never restarts";
        for (size_t i = 1; i < restarts.size(); ++i)
            EXPECT_TRUE(restarts[i]);
        // The caption tells the two states apart: Continue goes with an interface not connected,
        // Cancel with one still configuring.
        for (size_t i = 0; i < progress.captions.size(); ++i)
            EXPECT_EQ(progress.texts[i], progress.captions[i] == wait
                                             ? PlatterboxWaitDialog::notConnectedText
                                             : PlatterboxWaitDialog::configuringText);
    }
}

// Presence answers that the test hands out one by one, as the interface comes and goes.
class GatedPresence {
public:
    // Counts the question before it blocks. When asked() reaches n, the work has therefore
    // finished the reports it made before its n-th question, which is what the scripts wait for.
    int32_t ask(bool) {
        std::unique_lock<std::mutex> hold(lock_);
        ++asked_;
        changed_.notify_all();
        changed_.wait(hold, [&] { return !answers_.empty(); });
        int32_t answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // Answers queue up, one for each question, so one may be given before it is asked for.
    void answer(int32_t state) {
        std::lock_guard<std::mutex> hold(lock_);
        answers_.push_back(state);
        changed_.notify_all();
    }
    int asked() {
        std::lock_guard<std::mutex> hold(lock_);
        return asked_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<int32_t> answers_;
    int asked_ = 0;
};

// The empty sleep leaves the pacing to the answers. The 0 lets the first pass show, and the work
// then stands in its second question while the script looks at the controls. The -1 does the same
// for the second pass, and the 1 ends the loop with no further question, hence three in all.
TEST_F(JobDialogTest, TheWaitDialogFollowsTheInterfaceUntilItIsReady) {
    GatedPresence presence;
    PlatterboxWaitDialog dialog(
        site.get(), [&](bool restart) { return presence.ask(restart); }, [](uint32_t) {});
    DialogScripts scripts(*video);
    scripts.forTitle("Selvane Caldrix")
        .call([&](ModalDialog&) { presence.answer(0); })
        .waitUntil([&] { return presence.asked() == 2; }, "the first pass")
        .advance(40)
        .call([&](ModalDialog&) {
            EXPECT_EQ(labelText(dialog), PlatterboxWaitDialog::notConnectedText);
            ASSERT_NE(cancelButton(dialog), nullptr);
            EXPECT_TRUE(cancelButton(dialog)->isVisible());
            EXPECT_EQ(cancelButton(dialog)->text(), "Continue");
            EXPECT_EQ(bar(dialog).maximum(), 10u);
            EXPECT_EQ(bar(dialog).value(), 1);
            presence.answer(-1);
        })
        .waitUntil([&] { return presence.asked() == 3; }, "the second pass")
        .advance(40)
        .call([&](ModalDialog&) {
            EXPECT_EQ(labelText(dialog), PlatterboxWaitDialog::configuringText);
            EXPECT_EQ(cancelButton(dialog)->text(), "Cancel");
            EXPECT_EQ(bar(dialog).value(), 2);
            presence.answer(1);
        })
        .waitUntil([&] { return !dialog.working(); }, "the last pass")
        .advance(320);
    EXPECT_EQ(dialog.runJob(titled("Selvane Caldrix"), 0), 0);
    EXPECT_FALSE(dialog.cancelled());
    EXPECT_EQ(presence.asked(), 3);
}

// The click arrives while the work is blocked in its second question, so the dialog can only note
// the cancel. The answer given next lets the work return, find the flag and stop, although the
// interface is still missing.
TEST_F(JobDialogTest, ContinueEndsTheWaitForAMissingInterface) {
    GatedPresence presence;
    PlatterboxWaitDialog dialog(
        site.get(), [&](bool restart) { return presence.ask(restart); }, [](uint32_t) {});
    DialogScripts scripts(*video);
    scripts.forTitle("Selvane Caldrix")
        .call([&](ModalDialog&) { presence.answer(0); })
        .waitUntil([&] { return presence.asked() == 2; }, "the first pass")
        .advance(40)
        .click(progressCancel) // captioned "Continue" now
        .advance(40)
        .call([&](ModalDialog& d) {
            EXPECT_TRUE(dialog.cancelled());
            EXPECT_TRUE(d.isCreated()) << "open until the work notices";
            presence.answer(0);
        })
        .waitUntil([&] { return !dialog.working(); }, "the work")
        .advance(320);
    dialog.runJob(titled("Selvane Caldrix"), 0);
    EXPECT_EQ(presence.asked(), 2) << "no pass after the button";
}

} // namespace
