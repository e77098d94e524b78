/*
 * Shows message boxes through SDL_ShowMessageBox. installSdlMessageBox registers a function that
 * checks the thread, the video and the buttons on each request; showSdlBox then builds the SDL
 * buttons with their index as the id, and answerOf turns the pressed id back into an answer. A
 * request that cannot be shown goes to stderrMessageBox instead.
 */
#include "platform/msgbox/SdlMessageBox.h"

#include "platform/msgbox/MessageBoxBackend.h"

#include <SDL2/SDL.h>

#include <thread>
#include <vector>

namespace platform {

namespace {

const char* label(MessageBoxAnswer answer) {
    switch (answer) {
    case MessageBoxAnswer::Ok:
        return "OK";
    case MessageBoxAnswer::Cancel:
        return "Cancel";
    case MessageBoxAnswer::Yes:
        return "Yes";
    case MessageBoxAnswer::No:
        return "No";
    case MessageBoxAnswer::Abort:
        return "Abort";
    case MessageBoxAnswer::Retry:
        return "Retry";
    case MessageBoxAnswer::Ignore:
        return "Ignore";
    default:
        return "Close";
    }
}

// Escape and the close box answer Cancel where the box has one, as the system box did.
MessageBoxAnswer answerOf(const MessageBoxRequest& request, int buttonId) {
    // SDL gives -1 when the box was closed without a button. With Yes and No, id 1 answers No and
    // -1 answers Closed.
    if (buttonId >= 0 && static_cast<size_t>(buttonId) < request.buttons.size())
        return request.buttons[buttonId];
    for (MessageBoxAnswer a : request.buttons)
        if (a == MessageBoxAnswer::Cancel) return a;
    return MessageBoxAnswer::Closed;
}

MessageBoxAnswer showSdlBox(const MessageBoxRequest& request) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        uint32_t flags = 0;
        if (static_cast<int>(i) == request.defaultButton) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (request.buttons[i] == MessageBoxAnswer::Cancel) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, static_cast<int>(i), label(request.buttons[i])});
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    // SDL gets bare pointers into request and buttons, which both live until the call returns.
    data.title = request.caption.c_str();
    data.message = request.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return stderrMessageBox(request);
    return answerOf(request, pressed);
}

} // namespace

void installSdlMessageBox() {
    // Copied into the function below, which outlives this call.
    std::thread::id guiThread = std::this_thread::get_id();
    setMessageBoxBackend([guiThread](const MessageBoxRequest& request) {
        // Asked on each request, so a box wanted after the video has stopped still gets its
        // answer. Without buttons the stderr box answers Ok.
        if (std::this_thread::get_id() != guiThread || SDL_WasInit(SDL_INIT_VIDEO) == 0 ||
            request.buttons.empty())
            return stderrMessageBox(request);
        return showSdlBox(request);
    });
}

void removeSdlMessageBox() {
    setMessageBoxBackend({});
}

} // namespace platform
