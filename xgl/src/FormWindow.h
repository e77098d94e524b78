#pragma once
// The top-level window that shows a FormView: a dialog of the framework (modal or modeless) whose client
// area is filled by one child window, the FormClientWindow, into which the view's back buffer is painted and
// which drives the view with the 40 ms tick. The program's dialogs derive from it.
//
// It holds two sites: the outer one (owner site from the constructor, the view, the FormWindow itself as
// its window) and the inner one (the same view, not owned; the client window as its window), which is the
// view's site, so the view invalidates and paints the child window. Both carry the owner site's resource
// provider. GUI thread only; the creator owns the window (dialogs usually live on the stack of the command
// that runs them); the sites and the client window are members.

#include "xgl/src/FormClientWindow.h"
#include "xgl/src/FormViewSite.h"
#include "xgl/src/WheelNotch.h"

#include "uia/src/DialogWindow.h"

class FormView;

class FormWindow : public DialogWindow {
public:
    // view null: a new view, owned.
    FormWindow(FormViewSite* owner, FormView* view, bool ownsView);
    // Destroys the client window, then the sites (the view with the outer one when owned).
    ~FormWindow() override;

    // Without a parent in the spec the owner site's window becomes the parent; without a size the client
    // area is the view's content size. Then the dialog runs (DialogModal: returns its result once it has
    // ended; DialogModeless: 1 once shown; -1 when it could not open).
    int32_t open(const WindowSpec& spec, int32_t mode);
    // Close and cancel requests as DialogWindow answers them; creation opens the client window (which takes
    // the keyboard focus) and renders the view; a lost capture or focus goes to the view (an open menu
    // closes, a keyboard grab ends).
    bool handleEvent(int32_t id, void* data) override;

    // The wheel delta of one notch (EventMouseWheel); scrolling controls divide wheel deltas by it.
    static int32_t wheelNotchDelta() { return ::wheelNotchDelta(); }

    FormView* view() const { return outer_.view(); }
    FormViewSite& site() { return outer_; }
    FormViewSite& clientSite() { return inner_; }
    FormClientWindow& clientWindow() { return client_; }

private:
    class OuterSite : public FormViewSite {
    public:
        OuterSite(FormWindow& window, FormViewSite* owner, FormView* view, bool owns)
            : FormViewSite(owner, view, owns), window_(window) {}
        Window* window() override { return &window_; }
        void setView(FormView* view, bool owns) override;
        void setProvider(ResourceProvider* provider) override;

    private:
        FormWindow& window_;
    };
    class InnerSite : public FormViewSite {
    public:
        InnerSite(FormViewSite& outer, FormClientWindow& client)
            : FormViewSite(&outer, outer.view(), false), client_(client) {}
        Window* window() override { return client_.isCreated() ? &client_ : nullptr; }

    private:
        FormClientWindow& client_;
    };

    OuterSite outer_;
    InnerSite inner_;
    FormClientWindow client_;
};
