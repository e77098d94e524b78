#include "ui/src/ThreadedDialog.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/GuiCalls.h"
#include "uia/src/Timer.h"

#include <chrono>
#include <memory>
#include <thread>

void JobThread::run() {
    dialog_.work();
    dialog_.markDone();
    dialog_.working_.store(false);
}

ThreadedDialog::ThreadedDialog(FormViewSite* owner, FormView* view, bool ownsView)
    : ModalDialog(owner, view, ownsView) {}

ThreadedDialog::~ThreadedDialog() {
    if (timer_) stopTimer(timer_);
}

bool ThreadedDialog::handleEvent(int32_t id, void* data) {
    if (id == EventTimer && data && timer_ && static_cast<TimerEventData*>(data)->timer == timer_ &&
        done_.load()) {
        done_.store(false);
        close();
    }
    if ((id == EventCloseRequest || id == EventCancelRequest) && data && working_.load()) {
        *static_cast<bool*>(data) = false;
        onCancel();
        return true;
    }
    return ModalDialog::handleEvent(id, data);
}

int32_t ThreadedDialog::runJob(const WindowSpec& spec, int32_t mode) {
    timer_ = startTimer(pollPeriodMs, 0);
    done_.store(false);
    working_.store(true);
    auto thread = std::make_unique<JobThread>(*this);
    if (!thread->start(ThreadPriority(ThreadPriority::levelNormal))) {
        working_.store(false);
        stopTimer(timer_);
        timer_ = nullptr;
        return -1;
    }
    // Counted until the thread is joined: the main window draws no list the work may be changing.
    ++runningJobs_;
    const int32_t result = runModal(spec, mode);
    // The loop may have ended before the work (closed by code): the work may still ask the GUI thread.
    while (working_.load())
        if (runGuiCalls() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    thread->join();
    --runningJobs_;
    thread->closeHandle();
    stopTimer(timer_);
    timer_ = nullptr;
    // A loop that ended before the work (the program asked to end meanwhile) has not seen the result the
    // work left: the dialog's word holds it now.
    return result == 0 ? this->result() : result;
}
