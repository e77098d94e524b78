#pragma once
// A window run as a dialog: modally (open returns once the dialog has ended, other windows take no input
// meanwhile and every timer keeps ticking) or modelessly (open returns once it is shown, the module's loop
// feeds it). The close box and Esc ask the dialog through EventCloseRequest and EventCancelRequest, which
// the permission bits answer by default. The result word belongs to the code that runs the dialog. GUI
// thread only; the creator owns the object (dialogs usually live on the stack of the command that runs
// them).

#include "uia/src/Window.h"
#include "uia/src/WindowSpec.h"

enum DialogPermission : uint32_t { DialogMayClose = 0x01, DialogMayCancel = 0x02 };
enum DialogMode : int32_t { DialogModal = 1, DialogModeless = 2 };

class DialogWindow : public Window {
public:
    DialogWindow() = default;
    // A modeless dialog that is still open is destroyed.
    ~DialogWindow() override;

    // The int form the toolkit's form windows return: a modal dialog's result word once it has ended, 1 for
    // a modeless dialog that is shown, -1 when the dialog could not open.
    int32_t open(const WindowSpec& spec, int32_t mode);
    // The same as true (the dialog ran or is shown) or false (nothing was created).
    bool run(const WindowSpec& spec, int32_t mode);
    // Ends the dialog; the result word stays as it is.
    void close();
    // False when the dialog is open or the mode has both bits; a mode of neither bit becomes modal.
    bool prepare(const WindowSpec& spec, int32_t mode);
    // Close and cancel requests get their permission bit.
    bool handleEvent(int32_t id, void* data) override;

    uint32_t permissions() const { return permissions_; }
    void setPermissions(uint32_t permissions) { permissions_ = permissions; }
    int32_t mode() const { return mode_; }
    int32_t result() const { return result_; }
    void setResult(int32_t result) { result_ = result; }

private:
    uint32_t permissions_ = DialogMayClose | DialogMayCancel;
    int32_t mode_ = 0;
    int32_t result_ = -1;
};
