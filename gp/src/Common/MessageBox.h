#pragma once
// The program's one system message box, with a caption shared by the whole program. Safe from any thread:
// off the GUI thread (or with no display) the text goes to stderr and the default button is taken.

#include <cstdint>

enum MessageBoxButtons : int32_t {
    MessageBoxOk = 0,
    MessageBoxOkCancel = 1,
    MessageBoxYesNo = 2,
    MessageBoxYesNoCancel = 3,
    MessageBoxRetryCancel = 4,
    MessageBoxAbortRetryIgnore = 5,
};

enum MessageBoxResult : int32_t {
    MessageBoxResultOk = 0,
    MessageBoxResultCancel = 1,
    MessageBoxResultYes = 2,
    MessageBoxResultNo = 3,
    MessageBoxResultAbort = 4,
    MessageBoxResultRetry = 5,
    MessageBoxResultIgnore = 6,
    MessageBoxResultNone = 7, // as a default: the first button
};

// Sets the caption of every message box (at most 255 characters); null restores "Kyrelle". Always true.
bool setMessageBoxCaption(const char* text);
const char* messageBoxCaption();

int32_t showMessageBox(const char* text, int32_t buttons, int32_t defaultResult);

// "Out of memory:\n<text>\n", or "Out of memory!" without a text.
void reportOutOfMemory(const char* text);

// Index of the default button (0, 1 or 2) for a button set and a default answer.
int32_t defaultButtonIndex(int32_t buttons, int32_t defaultResult);
