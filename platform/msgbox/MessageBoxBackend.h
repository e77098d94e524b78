#pragma once
// Where the program's one message box is shown. The window layer installs the on-screen box once a display
// is up; until then, off the GUI thread or without a display, the text goes to stderr and the default button
// is taken. Tests install a scripted backend that records the texts.

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class MessageBoxAnswer { Ok, Cancel, Yes, No, Abort, Retry, Ignore, Closed };

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    std::vector<MessageBoxAnswer> buttons; // in display order
    int defaultButton = 0;                 // index into buttons
};

using MessageBoxBackend = std::function<MessageBoxAnswer(const MessageBoxRequest&)>;

// Installs a backend (an empty function restores the stderr one); returns the one installed before.
MessageBoxBackend setMessageBoxBackend(MessageBoxBackend backend);

MessageBoxAnswer showMessageBox(const MessageBoxRequest& request);

// The fallback: writes caption and text to stderr and answers the default button.
MessageBoxAnswer stderrMessageBox(const MessageBoxRequest& request);

const char* messageBoxAnswerName(MessageBoxAnswer answer);

} // namespace platform
