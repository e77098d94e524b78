#pragma once
// Binds a FormView to the window that shows it, and carries the resource provider that forms without one of
// their own receive (copied from the owner site at construction). A site made without a view creates one and
// owns it; an owned view is deleted with the site or when another view replaces it. The main window and the
// form windows are sites. GUI thread only; the provider is not owned.

class FormView;
class ResourceProvider;
class Window;

class FormViewSite {
public:
    // view null: a new FormView, owned. The view's site becomes this one.
    FormViewSite(FormViewSite* owner, FormView* view, bool ownsView);
    // Deletes the view when owned; an unowned view that still points here forgets this site.
    virtual ~FormViewSite();
    FormViewSite(const FormViewSite&) = delete;
    FormViewSite& operator=(const FormViewSite&) = delete;

    // The window that shows the view (null while there is none).
    virtual Window* window() = 0;
    // Replaces the view (deleting the old one when owned; null creates a new owned one); its site becomes
    // this one.
    virtual void setView(FormView* view, bool owns);
    virtual void setProvider(ResourceProvider* provider);

    FormViewSite* owner() const { return owner_; }
    FormView* view() const { return view_; }
    bool ownsView() const { return ownsView_; }
    ResourceProvider* provider() const { return provider_; }

private:
    void dropView();

    FormViewSite* owner_;
    FormView* view_ = nullptr;
    ResourceProvider* provider_ = nullptr;
    bool ownsView_ = false;
};
