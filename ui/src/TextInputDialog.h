#pragma once
// Asks for one line of text (form 20): a prompt, the text field, OK and Cancel. Editing starts in the field
// as the window opens, so typing goes there at once; Enter in the field accepts the dialog and Esc in it
// cancels, keeping what was typed (the caller decides by the result). GUI thread only.

#include "ui/src/ModalDialog.h"

#include "xgl/src/ControlListener.h"

#include <string>

class TextEdit;

class TextInputDialog : public ModalDialog, protected ControlListener {
public:
    TextInputDialog(const std::string& prompt, const std::string& text, FormViewSite* owner);
    ~TextInputDialog() override;

    // Fills the prompt and the field, runs the dialog and reads the text back whatever the result.
    int32_t run(const WindowSpec& spec, int32_t mode);
    // After the window's creation, editing starts at the field's top-left corner.
    bool handleEvent(int32_t id, void* data) override;

    const std::string& text() const { return text_; }
    const std::string& prompt() const { return prompt_; }
    Form& form() { return form_; }

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    TextEdit* field() const;

    Form form_;
    std::string prompt_;
    std::string text_;
    // The field's Esc ends its edit by restoring the text it had: the typed text is kept here first.
    bool escapedFromField_ = false;
    std::string typedText_;
};
