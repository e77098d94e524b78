#pragma once
// A running program for the tests of the application's dialog commands: a settled profile, the program
// started through its own entry (the collection's load job played to its end), and the headless back-end on
// which each test scripts the dialogs its command opens. The window is closed and the program ended after
// the test.

#include "AppRun.h"

#include "app/CxApp.h"

#include "platform/video/HeadlessVideo.h"
#include "platform/video/VideoBackend.h"
#include "ui/src/ModalDialog.h"
#include "ui/src/ThreadedDialog.h"
#include "ui/testing/DialogScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline platform::HeadlessVideo& headlessVideo() {
    return dynamic_cast<platform::HeadlessVideo&>(*platform::videoBackend());
}

// The innermost running dialog when it is a job whose work has returned.
inline bool innermostJobDone() {
    auto& running = ModalDialog::running();
    auto* job = running.empty() ? nullptr : dynamic_cast<ThreadedDialog*>(running.back());
    return job && !job->working();
}

// A job's dialog: its work runs to its end, the dialog closes on its next poll.
inline DialogScript& jobToItsEnd(DialogScripts& scripts, const std::string& title) {
    return scripts.forTitle(title)
        .waitUntil(innermostJobDone, title)
        .advance(ThreadedDialog::pollPeriodMs + 20);
}

class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override {
        run = std::make_unique<AppRun>();
        {
            DialogScripts scripts(headlessVideo());
            jobToItsEnd(scripts, "Loading Track Collection");
            ASSERT_TRUE(run->start());
        }
        app = theApp();
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        if (run) run->closeWindowAndFinish();
    }

    // The message box the application titles with its name.
    DialogScript& message(DialogScripts& scripts) { return scripts.forTitle(app->name()); }

    AppProfile profile;
    std::unique_ptr<AppRun> run;
    CxApp* app = nullptr;
};
