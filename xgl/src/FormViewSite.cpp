/*
 * Keeps a view and its site pointing at each other. setView drops the old view before it takes the
 * new one and links it back; the destructor drops what is left.
 */
#include "xgl/src/FormViewSite.h"

#include "xgl/src/FormView.h"

FormViewSite::FormViewSite(FormViewSite* owner, FormView* view, bool ownsView)
    : owner_(owner), provider_(owner ? owner->provider() : nullptr) {
    FormViewSite::setView(view, ownsView);
}

FormViewSite::~FormViewSite() {
    dropView();
}

void FormViewSite::dropView() {
    FormView* old = view_;
    view_ = nullptr;
    if (!old) return;
    // A site that bound the view later keeps its link.
    if (old->site() == this) old->setSite(nullptr);
    if (ownsView_) delete old;
    ownsView_ = false;
}

void FormViewSite::setView(FormView* view, bool owns) {
    if (!view || view != view_) {
        dropView();
        if (!view) {
            view = new FormView;
            owns = true;
        }
    }
    view_ = view;
    ownsView_ = owns;
    view_->setSite(this);
}

void FormViewSite::setProvider(ResourceProvider* provider) {
    provider_ = provider;
}
