#pragma once
// A modal dialog whose work runs on a JobThread of normal priority while the GUI thread runs the dialog: the
// dialog polls a done flag on a 300 ms timer and closes itself on the first tick after the work returned
// (its result stays as it was). While the work runs, the window's close box and the Esc cancel request do
// not close the dialog: they become onCancel, so that the GUI thread never sits in the join while the work
// may still ask it something.
//
// Threads: work() runs on the job thread; everything else on the GUI thread. The work reaches the dialog
// only through what a subclass offers for it (ProgressJob's progress operations, which never touch a control
// from the job thread) and through GuiCalls for questions. runJob waits for the work before it returns, and
// keeps running the calls posted to the GUI thread while it waits.

#include "ui/src/ModalDialog.h"

#include "gp/src/Common/Thread.h"

#include <atomic>

class Timer;
class ThreadedDialog;

// The job thread: runs the dialog's work, then marks it done. Not self-deleting; runJob owns it.
class JobThread : public Thread {
public:
    explicit JobThread(ThreadedDialog& dialog) : dialog_(dialog) {}

protected:
    void run() override;

private:
    ThreadedDialog& dialog_;
};

class ThreadedDialog : public ModalDialog {
public:
    static constexpr int32_t pollPeriodMs = 300;

    ThreadedDialog(FormViewSite* owner, FormView* view, bool ownsView);
    ~ThreadedDialog() override;

    // The dialog's own timer with the done flag set: done is cleared and the dialog closes. Close and cancel
    // requests while the work runs: onCancel, and the window stays. Then everything goes to ModalDialog.
    bool handleEvent(int32_t id, void* data) override;

    // The job; runs on the job thread and must return by itself.
    virtual void work() = 0;
    // Called by jobs that report each entry they write; nothing by default. Job thread.
    virtual void progressHook() {}
    // Job thread, after work returned: done = 1.
    virtual void markDone() { done_.store(true); }

    // Starts the 300 ms timer and the job thread, runs the dialog modally, then waits for the work, stops the
    // timer and deletes the thread. The dialog's result; -1 (running nothing) when no thread could start.
    int32_t runJob(const WindowSpec& spec, int32_t mode);
    int32_t runJobDefault(const WindowSpec& spec) { return runJob(spec, 0); }

    bool done() const { return done_.load(); }
    // The jobs whose work may still run (runJob between the start of the work and its join). The main
    // window skips drawing the lists meanwhile, as the work changes them without a lock. GUI thread.
    static int32_t runningJobs() { return runningJobs_; }
    // True from the start of runJob until the work has returned.
    bool working() const { return working_.load(); }

private:
    friend class JobThread;

    std::atomic<bool> done_{false};
    std::atomic<bool> working_{false};
    Timer* timer_ = nullptr;
    static inline int32_t runningJobs_ = 0;
};
