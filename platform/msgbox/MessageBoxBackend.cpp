/*
 * Holds the one installed message-box function behind a mutex and passes each request to it, or to
 * the stderr box when none is installed.
 */
#include "platform/msgbox/MessageBoxBackend.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex backendLock;

// Made on first use, so it also works while the globals of other files are still being set up.
MessageBoxBackend& installedBackend() {
    static MessageBoxBackend backend;
    return backend;
}

} // namespace

MessageBoxBackend setMessageBoxBackend(MessageBoxBackend backend) {
    std::lock_guard<std::mutex> hold(backendLock);
    MessageBoxBackend previous = std::move(installedBackend());
    installedBackend() = std::move(backend);
    return previous;
}

MessageBoxAnswer showMessageBox(const MessageBoxRequest& request) {
    MessageBoxBackend backend;
    {
        std::lock_guard<std::mutex> hold(backendLock);
        // A copy, so another thread may replace the backend while this box is still open.
        backend = installedBackend();
    }
    // The box itself is shown without the lock: it may wait for the user for a long time.
    return backend ? backend(request) : stderrMessageBox(request);
}

MessageBoxAnswer stderrMessageBox(const MessageBoxRequest& request) {
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    std::fflush(stderr);
    if (request.buttons.empty()) return MessageBoxAnswer::Ok;
    // A negative default turns into a huge index here, so -1 fails the range check below and takes
    // the first button.
    const size_t index = static_cast<size_t>(request.defaultButton);
    return index < request.buttons.size() ? request.buttons[index] : request.buttons.front();
}

const char* messageBoxAnswerName(MessageBoxAnswer answer) {
    switch (answer) {
    case MessageBoxAnswer::Ok: return "OK";
    case MessageBoxAnswer::Cancel: return "Cancel";
    case MessageBoxAnswer::Yes: return "Yes";
    case MessageBoxAnswer::No: return "No";
    case MessageBoxAnswer::Abort: return "Abort";
    case MessageBoxAnswer::Retry: return "Retry";
    case MessageBoxAnswer::Ignore: return "Ignore";
    case MessageBoxAnswer::Closed: return "Close";
    }
    // Reached only by a value outside the enum.
    return "?";
}

} // namespace platform
