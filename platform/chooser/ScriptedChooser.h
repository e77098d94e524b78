#pragma once
// A chooser back-end for tests: records every request and answers from a script, in order; with the script
// used up it answers as a cancelled chooser. It calls the wait function once per request, as the real one
// does while the user looks.

#include "platform/chooser/FileChooser.h"

#include <deque>
#include <memory>

namespace platform {

class ScriptedChooser {
public:
    void answer(ChooserAnswer answer) { state_->answers.push_back(std::move(answer)); }
    const std::vector<ChooserRequest>& requests() const { return state_->requests; }
    // The back-end to install; it shares this script.
    ChooserBackend backend() const;

private:
    struct State {
        std::deque<ChooserAnswer> answers;
        std::vector<ChooserRequest> requests;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace platform
