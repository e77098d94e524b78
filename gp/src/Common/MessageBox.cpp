/*
 * Turns a button set and a default answer into a request for the platform's message box, and its
 * answer back into a result code. buttonsOf fixes the order of the buttons and defaultButtonIndex
 * counts in that same order, so the two must change together. The caption is shared by the whole
 * program; setting it and reading it for a box happen under captionLock.
 */
#include "gp/src/Common/MessageBox.h"

#include "platform/msgbox/MessageBoxBackend.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t captionCapacity = 256;
char caption[captionCapacity] = "Kyrelle";
std::mutex captionLock;

using Answer = platform::MessageBoxAnswer;

// Copies text into a buffer of capacity bytes, cut where a UTF-8 character begins so that no character
// is split; always terminated.
void copyWholeCharacters(char* out, size_t capacity, const char* text) {
    // text[length] is the first byte left out. While it is a continuation byte (10xxxxxx), the cut
    // would fall inside a character and moves back. With capacity 4, "ab" followed by the two
    // bytes C3 A9 starts at 3, finds A9, moves to 2 and keeps "ab".
    size_t length = std::strlen(text);
    if (length >= capacity) {
        length = capacity - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(out, text, length);
    out[length] = '\0';
}

std::vector<Answer> buttonsOf(int32_t set) {
    switch (set) {
    case MessageBoxOkCancel:
        return {Answer::Ok, Answer::Cancel};
    case MessageBoxYesNo:
        return {Answer::Yes, Answer::No};
    case MessageBoxYesNoCancel:
        return {Answer::Yes, Answer::No, Answer::Cancel};
    case MessageBoxRetryCancel:
        return {Answer::Retry, Answer::Cancel};
    case MessageBoxAbortRetryIgnore:
        return {Answer::Abort, Answer::Retry, Answer::Ignore};
    // An unknown set gets a single Ok button, in step with index 0 from defaultButtonIndex.
    default:
        return {Answer::Ok};
    }
}

int32_t resultOf(Answer answer) {
    switch (answer) {
    case Answer::Cancel:
        return MessageBoxResultCancel;
    case Answer::Abort:
        return MessageBoxResultAbort;
    case Answer::Retry:
        return MessageBoxResultRetry;
    case Answer::Ignore:
        return MessageBoxResultIgnore;
    case Answer::Yes:
        return MessageBoxResultYes;
    case Answer::No:
        return MessageBoxResultNo;
    default:
        return MessageBoxResultOk;
    }
}

} // namespace

bool setMessageBoxCaption(const char* text) {
    std::lock_guard<std::mutex> hold(captionLock);
    copyWholeCharacters(caption, captionCapacity, text ? text : "Kyrelle");
    return true;
}

const char* messageBoxCaption() {
    return caption;
}

// For Yes, No, Cancel a default of Cancel gives 2, the third button in buttonsOf. A default that
// is not in the set, such as MessageBoxResultNone, falls to 0, the first button.
int32_t defaultButtonIndex(int32_t buttons, int32_t defaultResult) {
    switch (buttons) {
    case MessageBoxOkCancel:
        return defaultResult == MessageBoxResultCancel ? 1 : 0;
    case MessageBoxYesNo:
        return defaultResult == MessageBoxResultNo ? 1 : 0;
    case MessageBoxYesNoCancel:
        if (defaultResult == MessageBoxResultCancel) return 2;
        return defaultResult == MessageBoxResultNo ? 1 : 0;
    case MessageBoxRetryCancel:
        return defaultResult == MessageBoxResultCancel ? 1 : 0;
    case MessageBoxAbortRetryIgnore:
        if (defaultResult == MessageBoxResultRetry) return 1;
        return defaultResult == MessageBoxResultIgnore ? 2 : 0;
    default:
        return 0;
    }
}

int32_t showMessageBox(const char* text, int32_t buttons, int32_t defaultResult) {
    platform::MessageBoxRequest request;
    {
        // Held only while the caption is taken, not while the box is up, so that another thread
        // can set the caption without waiting for an answer.
        std::lock_guard<std::mutex> hold(captionLock);
        request.caption = caption;
    }
    request.text = text ? text : "";
    request.buttons = buttonsOf(buttons);
    request.defaultButton = defaultButtonIndex(buttons, defaultResult);
    return resultOf(platform::showMessageBox(request));
}

void reportOutOfMemory(const char* text) {
    // Text beyond 2047 bytes is cut by snprintf, and the closing newline is lost with it.
    char message[2048];
    if (text)
        std::snprintf(message, sizeof message, "Out of memory:\n%s\n", text);
    else
        std::snprintf(message, sizeof message, "Out of memory!");
    showMessageBox(message, MessageBoxOk, MessageBoxResultNone);
}
