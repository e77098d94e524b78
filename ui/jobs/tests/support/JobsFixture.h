#pragma once
// What the BPM and job tests share: the dialog fixture on the program's own resources (forms 11, 15, 16, 18
// as shipped), an application with scripted message answers, and a way to write what a dialog shows to PNG.

#include "../../../tests/support/ProgramDialogFixture.h"

#include "ui/jobs/JobApplication.h"

#include "resources/EmbeddedResources.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

// Answers questions from a script (any thread) and records them and the mute switches.
class FakeJobApplication : public JobApplication {
public:
    int32_t showMessage(const std::string& text, int32_t buttonSet) override {
        std::lock_guard<std::mutex> hold(lock);
        questions.push_back(text);
        sets.push_back(buttonSet);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return 1; // Cancel
        }
        const int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void setMuted(bool on) override {
        std::lock_guard<std::mutex> hold(lock);
        mutes.push_back(on);
    }
    std::vector<bool> mutesSoFar() {
        std::lock_guard<std::mutex> hold(lock);
        return mutes;
    }

    std::mutex lock;
    std::deque<int32_t> answers;
    std::vector<std::string> questions;
    std::vector<int32_t> sets;
    std::vector<bool> mutes;
};
