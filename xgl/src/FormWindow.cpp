/*
 * Couples a dialog to the child window that displays its view. open fills in the parent and size
 * the spec lacks, and the creation event then opens the child over the view's content area and
 * renders the view.
 */
#include "xgl/src/FormWindow.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/FormView.h"

#include "uia/src/FrameworkEvents.h"

// The inner site binds the view after the outer one, so the view ends up pointing at the inner
// site. It only stores the reference to client_, which is not constructed yet.
FormWindow::FormWindow(FormViewSite* owner, FormView* view, bool ownsView)
    : outer_(*this, owner, view, ownsView), inner_(outer_, client_), client_(inner_) {}

FormWindow::~FormWindow() {
    // The child goes first, while the view it drives still exists.
    client_.destroy();
}

void FormWindow::OuterSite::setView(FormView* view, bool owns) {
    FormViewSite::setView(view, owns);
    window_.inner_.setView(this->view(), false);
}

void FormWindow::OuterSite::setProvider(ResourceProvider* provider) {
    FormViewSite::setProvider(provider);
    window_.inner_.setProvider(provider);
}

int32_t FormWindow::open(const WindowSpec& spec, int32_t mode) {
    WindowSpec placed = spec;
    if (!(placed.flags & SpecParent) && outer_.owner()) {
        if (Window* parent = outer_.owner()->window()) {
            placed.parent = parent;
            placed.flags |= SpecParent;
        }
    }
    // Sums are made in 64 bits and clamped: left 100 with a content width of 640 gives right 740.
    if (!(placed.flags & SpecSize)) {
        const Size content = view() ? view()->contentSize() : Size{};
        placed.right = clamp32(int64_t{placed.left} + content.width);
        placed.bottom = clamp32(int64_t{placed.top} + content.height);
        placed.flags |= SpecSize | SpecClientSize;
    }
    return DialogWindow::open(placed, mode);
}

bool FormWindow::handleEvent(int32_t id, void* data) {
    bool handled = DialogWindow::handleEvent(id, data);
    FormView* formView = view();
    if (id == EventWindowCreated) {
        const Size content = formView ? formView->contentSize() : Size{};
        WindowSpec spec;
        spec.flags = SpecParent | SpecBackground | SpecPosition | SpecSize;
        spec.parent = this;
        spec.background = 0;
        spec.right = content.width;
        spec.bottom = content.height;
        client_.open(spec);
        // Rendered after the child is open, because the inner site reports no window until then.
        if (formView) formView->render(formView->backBuffer(), false);
        client_.setFocus();
    } else if ((id == EventCaptureLost || id == EventFocusLost) && formView) {
        // The view is called first, so an event the dialog already handled still reaches it.
        handled = formView->handleEvent(id, data) || handled;
    }
    return handled;
}
