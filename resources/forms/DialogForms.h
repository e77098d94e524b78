#pragma once
// The forms of the general dialogs (9 directory, 10 message, 20 text input, and the progress form 31 of
// resources/forms/ProgressForm.h) and the controls their code looks up, by id and kind. The resource checks
// hold the shipped forms to the lookups.

#include "resources/forms/ProgressForm.h"
#include "resources/integrity/ControlLookup.h"

#include <cstdint>

namespace dialogforms {

constexpr int32_t directoryFormId = 9;
constexpr int32_t messageFormId = 10;
constexpr int32_t textInputFormId = 20;
constexpr int32_t progressFormId = ::progressForm::id;

// Form 31: the progress dialogs.
constexpr int32_t progressText = ::progressForm::text;
constexpr int32_t progressCancel = ::progressForm::cancel;
constexpr int32_t progressBar = ::progressForm::bar;

// Form 10: the message box.
constexpr int32_t messageBackground = 6;
constexpr int32_t messageFirstLine = 100; // lines 100 to 103, top to bottom
constexpr int32_t messageLineCount = 4;
constexpr int32_t messageFirstButton = 1; // buttons 1 to 3, left to right
// The narrower text style a message takes when its own needs more than the form's four lines.
constexpr int32_t messageNarrowStyle = 4;

// Forms 9 and 20: directory and text input.
constexpr int32_t inputBackground = 6;
constexpr int32_t inputPrompt = 1;
constexpr int32_t inputField = 2;
constexpr int32_t directoryBrowse = 3;
constexpr int32_t inputOk = 4;
constexpr int32_t inputCancel = 5;

inline constexpr ControlLookup lookups[] = {
    {messageFormId, messageBackground, "Label"},
    {messageFormId, 100, "Label"},
    {messageFormId, 101, "Label"},
    {messageFormId, 102, "Label"},
    {messageFormId, 103, "Label"},
    {messageFormId, 1, "Switch"},
    {messageFormId, 2, "Switch"},
    {messageFormId, 3, "Switch"},
    {textInputFormId, inputBackground, "Label"},
    {textInputFormId, inputPrompt, "Label"},
    {textInputFormId, inputField, "TextEdit"},
    {textInputFormId, inputOk, "Switch"},
    {textInputFormId, inputCancel, "Switch"},
    {directoryFormId, inputBackground, "Label"},
    {directoryFormId, inputPrompt, "Label"},
    {directoryFormId, inputField, "TextEdit"},
    {directoryFormId, directoryBrowse, "Switch"},
    {directoryFormId, inputOk, "Switch"},
    {directoryFormId, inputCancel, "Switch"},
};

} // namespace dialogforms
