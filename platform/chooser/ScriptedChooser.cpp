/*
 * Plays back queued answers and records requests in state shared with the installed back-end.
 */
#include "platform/chooser/ScriptedChooser.h"

namespace platform {

ChooserBackend ScriptedChooser::backend() const {
    // The copied pointer keeps the script alive after the ScriptedChooser is gone.
    std::shared_ptr<State> state = state_;
    return [state](const ChooserRequest& request, const ChooserWait& wait) {
        state->requests.push_back(request);
        // Giving up here leaves the next answer in the queue.
        if (wait && !wait()) return ChooserAnswer{};
        if (state->answers.empty()) return ChooserAnswer{};
        ChooserAnswer answer = std::move(state->answers.front());
        state->answers.pop_front();
        return answer;
    };
}

} // namespace platform
