#pragma once
// The system side of a DialogWindow: a top-level window run modally by a nested loop of the module or
// shown modelessly, with the dialog manager's mapping of the close box and of Esc to close and cancel
// requests. GUI thread only; deletes itself with its window like every window implementation.

#include "uia/src/HwndWindowImpl.h"

struct WindowSpec;

class DialogWindowImpl : public HwndWindowImpl {
public:
    using HwndWindowImpl::HwndWindowImpl;

    // Creates and runs the dialog; result gets the owner's result word when a modal run has ended. False
    // when nothing could be created (this implementation is then deleted and the owner has none).
    bool run(int32_t mode, const WindowSpec& spec, int32_t& result);
    // Modeless: destroys the window; modal: ends the modal loop.
    void end();
    intptr_t dialogMessage(WindowMessage& message);

    void show(bool) override {}
    void maximize() override {}
    void minimize() override {}
    void restore() override {}
    bool isMaximized() const override { return false; }
    bool isMinimized() const override { return false; }
    bool isNormal() const override { return true; }
    void bringToTop() override;
    void destroy() override;
    bool getNormalRect(Rect& rect, bool client) override;
    void setNormalRect(const Rect&, bool) override {}

private:
    SystemWindow* createWindow(const WindowSpec& spec);
    // previousFocus: the focus before the dialog's window was made (its creation may take the focus).
    bool runModal(int32_t& result, SystemWindow* previousFocus);

    int32_t mode_ = 0;
    bool ended_ = false;
    // The top-level window of the dialog's parent (the window that opened it), null without one.
    SystemWindow* opener_ = nullptr;
};
