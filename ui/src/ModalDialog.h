#pragma once
// Every dialog of the program is a ModalDialog: a form window that shows one or more forms, runs modally on
// the GUI thread and ends with a result of 1 (accepted) or 0 (cancelled; also what the window's close box
// leaves). On top of the toolkit's form window it adds an invisible DialogForm that turns Enter and Esc
// into the dialog's accept and cancel, switches the application's key input off while it runs, and keeps
// the terminal-mode rule: a dialog that stores changes (cancelOnEscape) accepts nothing in terminal mode.
//
// A concrete dialog loads its own Form in its constructor and appends it to the view, listens to its
// buttons, sets acceptOnEnter / cancelOnEscape, and offers a run operation that fills its controls, calls
// runModal and reads the controls back. Dialogs live on the stack of the command that runs them, are run
// once and destroyed. GUI thread only.

#include "xgl/src/Form.h"
#include "xgl/src/FormWindow.h"

#include <string>
#include <vector>

class ModalDialog;

// The two key operations the DialogForm calls on the dialog that runs it.
class DialogKeys {
public:
    virtual void onEnterKey() = 0;
    virtual void onEscapeKey() = 0;

protected:
    ~DialogKeys() = default;
};

// A form of no area appended after the dialog's own forms: Enter (13) and Esc (1) reach the dialog's key
// operations and go no further (never the window's own cancel, which would end every dialog alike).
class DialogForm : public Form {
public:
    bool handleEvent(int32_t id, void* data) override;
    void setKeys(DialogKeys* keys) { keys_ = keys; }

private:
    DialogKeys* keys_ = nullptr;
};

class ModalDialog : public FormWindow, protected DialogKeys {
public:
    // owner: the site whose resource provider the dialog's forms use and whose window becomes the parent
    // unless the spec names one. Every dialog of the program passes (owner, null, true).
    ModalDialog(FormViewSite* owner, FormView* view, bool ownsView);
    ~ModalDialog() override;

    bool handleEvent(int32_t id, void* data) override;
    // Accept: result 1, or in terminal mode for a dialog that stores changes result 0 and the message
    // "Changes will not be stored in Terminal Mode !" (an OK box that closes by itself); then close. 1.
    virtual int32_t onOk();
    // Cancel: result 0 and close. 1.
    virtual int32_t onCancel();

    // Runs the dialog modally (mode 0) with the application's key input off; the dialog's result, or -1
    // when it could not open.
    int32_t runModal(const WindowSpec& spec, int32_t mode);

    bool acceptOnEnter() const { return acceptOnEnter_; }
    bool cancelOnEscape() const { return cancelOnEscape_; }
    void setAcceptOnEnter(bool on) { acceptOnEnter_ = on; }
    void setCancelOnEscape(bool on) { cancelOnEscape_ = on; }
    const DialogForm& dialogForm() const { return dialogForm_; }
    // The title the dialog runs with (from its spec).
    const std::string& title() const { return title_; }

    // The dialogs in runModal now, the innermost last (what scripted test runs look at).
    static const std::vector<ModalDialog*>& running();
    // Tells runs apart (dialogs on the stack often share an address): a new number at every runModal.
    uint64_t runSerial() const { return runSerial_; }

protected:
    void onEnterKey() override;
    void onEscapeKey() override;

private:
    DialogForm dialogForm_;
    bool acceptOnEnter_ = false;
    bool cancelOnEscape_ = false;
    std::string title_;
    uint64_t runSerial_ = 0;
};
