#pragma once
// The wait for the Platterbox at the start of audio: a progress job that tells whether the interface is
// missing ("Continue" ends the wait) or still configuring ("Cancel" ends it), restarts the loader device on
// each pass and ends once both channels are present or the user pressed the button. The application shows
// it only when the Platterbox is not ready, and starts its channels afterwards whatever the outcome.
//
// Threads: run() is the job's work on the job thread; it reaches the dialog only through the progress
// operations. The presence test and the pause between passes can be replaced (tests).

#include "ui/src/ProgressJob.h"

#include <cstdint>
#include <functional>
#include <string>

// What one wait needs of its dialog, so that the loop can be driven without one.
class PlatterboxWaitProgress {
public:
    virtual void setText(std::string text) = 0;
    virtual void setCaption(std::string caption) = 0;
    virtual void step() = 0;
    virtual void progressHook() = 0;
    virtual bool cancelled() = 0;

protected:
    ~PlatterboxWaitProgress() = default;
};

using PresenceTest = std::function<int32_t(bool allowRestart)>;
using PauseFunction = std::function<void(uint32_t ms)>;

// The loop of the wait: each pass shows the state, steps the bar, pauses 300 ms, and (unless the
// Platterbox was ready) asks again, allowing a restart of the loader; it ends after a ready pass or once
// the user cancelled.
void runPlatterboxWait(PlatterboxWaitProgress& progress, const PresenceTest& presence,
                       const PauseFunction& pause);

class PlatterboxWaitDialog : public ProgressJob {
public:
    static constexpr uint32_t passPauseMs = 300;
    static constexpr uint32_t range = 10;
    static constexpr const char* notConnectedText =
        "Platterbox not connected ! Please connect Platterbox to use CX Turntable Control.";
    static constexpr const char* configuringText = "Configuring Platterbox ...";

    // presence empty: the installed Platterbox host's; pause empty: a plain sleep.
    explicit PlatterboxWaitDialog(FormViewSite* owner, PresenceTest presence = {}, PauseFunction pause = {});

    void work() override { run(); }
    void run();

private:
    PresenceTest presence_;
    PauseFunction pause_;
};
