#pragma once
// The forms of the general dialogs and the controls their code looks up, by id and kind. The resource
// integrity test checks the shipped forms against this list.

#include <cstdint>

namespace dialogforms {

struct ExpectedControl {
    int32_t form;
    int32_t id;
    const char* kind;
};

constexpr int32_t directoryForm = 9;
constexpr int32_t messageForm = 10;
constexpr int32_t textInputForm = 20;
constexpr int32_t progressForm = 31;

// Form 31: the progress dialogs.
constexpr int32_t progressText = 1;
constexpr int32_t progressCancel = 4;
constexpr int32_t progressBar = 10000;

// Form 10: the message box.
constexpr int32_t messageBackground = 6;
constexpr int32_t messageFirstLine = 100; // lines 100 to 103, top to bottom
constexpr int32_t messageLineCount = 4;
constexpr int32_t messageFirstButton = 1; // buttons 1 to 3, left to right

// Forms 9 and 20: directory and text input.
constexpr int32_t inputBackground = 6;
constexpr int32_t inputPrompt = 1;
constexpr int32_t inputField = 2;
constexpr int32_t directoryBrowse = 3;
constexpr int32_t inputOk = 4;
constexpr int32_t inputCancel = 5;

inline constexpr ExpectedControl expectedControls[] = {
    {progressForm, progressText, "Label"},
    {progressForm, progressCancel, "Switch"},
    {progressForm, progressBar, "LevelMonitor"},
    {messageForm, messageBackground, "Label"},
    {messageForm, 100, "Label"},
    {messageForm, 101, "Label"},
    {messageForm, 102, "Label"},
    {messageForm, 103, "Label"},
    {messageForm, 1, "Switch"},
    {messageForm, 2, "Switch"},
    {messageForm, 3, "Switch"},
    {textInputForm, inputBackground, "Label"},
    {textInputForm, inputPrompt, "Label"},
    {textInputForm, inputField, "TextEdit"},
    {textInputForm, inputOk, "Switch"},
    {textInputForm, inputCancel, "Switch"},
    {directoryForm, inputBackground, "Label"},
    {directoryForm, inputPrompt, "Label"},
    {directoryForm, inputField, "TextEdit"},
    {directoryForm, directoryBrowse, "Switch"},
    {directoryForm, inputOk, "Switch"},
    {directoryForm, inputCancel, "Switch"},
};

} // namespace dialogforms
