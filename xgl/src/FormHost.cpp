// The form host's slots: adding, loading, showing, sizing and removing forms, stacking, coordinates and
// searches.

#include "xgl/src/FormHost.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/Control.h"
#include "xgl/src/Form.h"
#include "xgl/src/FormViewSite.h"

#include <algorithm>

namespace {

bool holds(const Rect& r, Point p) {
    // Right and bottom edges lie outside, so of two forms stacked at 0 to 20 and 20 to 40, y 20
    // belongs to the second alone.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int32_t width(const Rect& r) {
    // The subtraction runs in 64 bits, since edges far apart, such as -2000000000 and 2000000000,
    // differ by more than 32 bits hold.
    return clamp32(int64_t{r.right} - r.left);
}

int32_t height(const Rect& r) {
    return clamp32(int64_t{r.bottom} - r.top);
}

} // namespace

// A view removes its forms in its own destructor; what is left here is let go without calling back into
// this host, whose derived parts are gone.
FormHost::~FormHost() {
    while (count_ > 0) {
        Form* form = slots_[count_ - 1].form;
        // Takes out every slot of the form, so one that was added twice is met, and deleted, once.
        dropSlots(form);
        forgetForm(form);
        if (form->host() == this) form->setHost(nullptr);
        form->setActive(false);
        form->releaseResources();
        if (ownsForms_) delete form;
    }
}

void FormHost::setOwner(FormHost* owner) {
    owner_ = owner;
}

bool FormHost::handleEvent(int32_t id, void* data) {
    return dispatchHostEvent(id, data);
}

int32_t FormHost::slotOf(const Form* form) const {
    if (!form) return -1;
    // A form may hold several slots, as addForm does not look for an earlier one; the lowest index
    // stands for it.
    for (uint32_t i = 0; i < count_; ++i)
        if (slots_[i].form == form) return static_cast<int32_t>(i);
    return -1;
}

bool FormHost::formRect(const Form* form, Rect& rect) const {
    const int32_t slot = slotOf(form);
    if (slot < 0) return false;
    rect = slots_[slot].rect;
    return true;
}

std::vector<Form*> FormHost::shownForms() const {
    std::vector<Form*> shown;
    for (uint32_t i = 0; i < count_; ++i)
        if (slots_[i].form->isActive()) shown.push_back(slots_[i].form);
    return shown;
}

bool FormHost::isShownHere(const Form* form) const {
    // The slot test compares pointers and must come first: a form taken from a shownForms copy may
    // have been deleted since, and is then not touched.
    return slotOf(form) >= 0 && form->isActive();
}

void FormHost::takeResourceProvider(Form* form) {
    if (form->resourceProvider()) return;
    if (FormViewSite* site = ownerContext()) form->setResourceProvider(site->provider());
}

bool FormHost::addForm(Form* form, const Rect& rect, bool show) {
    if (!form || count_ >= maxForms) return false;
    // A form talks to one host: one hosted elsewhere moves here, and the other host lets go of it first.
    FormHost* previous = form->host();
    if (previous && previous != this) previous->letGo(form);
    takeResourceProvider(form);
    // The slot is filled before updateFormRect runs, which looks the form up there and takes over
    // its size if resize settled on another than the one asked for.
    slots_[count_++] = Slot{form, rect};
    form->setHost(this);
    form->resize(Size{width(rect), height(rect)});
    form->setActive(show);
    updateFormRect(form);
    formResized(form);
    return true;
}

bool FormHost::appendForm(Form* form, bool show) {
    if (!form) return false;
    const int32_t top = contentSize().height;
    const Size size = form->size();
    // With shown forms ending at 30 and 80, a form of 100 by 20 gets {0, 80, 100, 100}. Hidden
    // forms do not count, so it may lie over one.
    return addForm(form, Rect{0, top, size.width, clamp32(int64_t{top} + size.height)}, show);
}

bool FormHost::loadForm(Form* form, int32_t resourceId, const Rect& rect, bool show) {
    if (!form || count_ >= maxForms) return false;
    // addForm would supply the provider too, but only after the load.
    takeResourceProvider(form);
    form->load(resourceId);
    return addForm(form, rect, show);
}

bool FormHost::loadAndAppendForm(Form* form, int32_t resourceId, bool show) {
    if (!form || count_ >= maxForms) return false;
    takeResourceProvider(form);
    form->load(resourceId);
    // appendForm reads the form's size after the load, so a size set by loading counts for the
    // slot.
    return appendForm(form, show);
}

bool FormHost::dropSlots(const Form* form) {
    const uint32_t before = count_;
    uint32_t kept = 0;
    // Closes the gaps in place and keeps the order: dropping A from A, B, A, C leaves B, C, and
    // the two slots behind them are blanked so that no old pointer stays.
    for (uint32_t i = 0; i < count_; ++i)
        if (slots_[i].form != form) slots_[kept++] = slots_[i];
    for (uint32_t i = kept; i < count_; ++i)
        slots_[i] = Slot{};
    count_ = kept;
    return kept != before;
}

void FormHost::forgetForm(const Form* form) {
    if (focusForm_ == form) focusForm_ = nullptr;
    if (hoverForm_ == form) hoverForm_ = nullptr;
}

void FormHost::removeForm(Form* form) {
    if (slotOf(form) < 0) return;
    // Hiding comes while the form still has its slot, because showForm ignores a form without one.
    if (form->isActive()) showForm(form, false);
    // Hiding may have removed it already, through whoever listens.
    if (!dropSlots(form)) return;
    forgetForm(form);
    form->releaseResources();
    if (form->host() == this) form->setHost(nullptr);
    if (ownsForms_) delete form;
}

// As a removal, but the form keeps its resources and is never deleted: it lives on in another host.
void FormHost::letGo(Form* form) {
    if (slotOf(form) >= 0 && form->isActive()) showForm(form, false);
    // Walks a copy, so a change to the form's control list during a request does not upset the
    // iteration.
    for (Control* control : std::vector<Control*>(form->controls()))
        if (control->isFocused()) form->requestKeyboardFocus(control, false);
    form->killFocus();
    // Called as the virtual function, so a derived host can drop its own references to the form as
    // well.
    formDestroyed(form);
    if (form->host() == this) form->setHost(nullptr);
}

void FormHost::removeAllForms() {
    // Taking the last slot spares moving the others; the count is read anew each round, since one
    // removal can empty several slots.
    while (count_ > 0)
        removeForm(slots_[count_ - 1].form);
}

void FormHost::formDestroyed(Form* form) {
    dropSlots(form);
    forgetForm(form);
}

void FormHost::controlRemoved(Control*) {}

void FormHost::formResized(Form* form) {
    relayout(form);
}

void FormHost::showForm(Form* form, bool show) {
    if (slotOf(form) < 0) return;
    // The raised depth keeps a view from rendering between the new flag and the updated controls;
    // formResized runs after it is lowered again.
    raiseLayoutDepth();
    form->setActive(show);
    updateFormRect(form);
    lowerLayoutDepth();
    formResized(form);
}

void FormHost::switchForms(Form* hide, Form* show) {
    raiseLayoutDepth();
    // Both flags change before either form is updated, and one formResized serves for both. Each
    // slot is looked up again before use, and a null form has none, so either argument may be
    // null.
    if (slotOf(hide) >= 0) hide->setActive(false);
    if (slotOf(show) >= 0) show->setActive(true);
    if (slotOf(hide) >= 0) updateFormRect(hide);
    if (slotOf(show) >= 0) updateFormRect(show);
    lowerLayoutDepth();
    formResized(nullptr);
}

void FormHost::setFormSize(Form* form, int32_t width, int32_t height) {
    const int32_t slot = slotOf(form);
    if (slot < 0) return;
    Rect& rect = slots_[slot].rect;
    // The slot gets the new size before the form does, so updateFormRect finds a difference only
    // if the form settled on another size. At left 10, width 50 gives right 60; a form that stays
    // 40 wide brings it back to 50.
    rect.right = clamp32(int64_t{rect.left} + width);
    rect.bottom = clamp32(int64_t{rect.top} + height);
    form->resize(Size{width, height});
    updateFormRect(form);
    formResized(form);
}

void FormHost::transparentFormChanged(Form*) {}

bool FormHost::setFocusForm(Form* form) {
    if (form == focusForm_) return true;
    // The old form lets go of its grab first; it must not find itself the focus form any more.
    Form* old = focusForm_;
    focusForm_ = nullptr;
    if (old) old->killFocus();
    focusForm_ = form;
    return true;
}

bool FormHost::clearFocusForm() {
    Form* form = focusForm_;
    if (!form) return false;
    // Cleared before killFocus, so a call coming back here from it finds no focus form and returns
    // false.
    focusForm_ = nullptr;
    form->killFocus();
    return true;
}

void FormHost::setCursor(Form*, const Cursor* cursor) {
    // Keeps the pointer, not a copy: the cursor must live until another is set or resetCursor
    // runs.
    cursor_ = cursor;
}

void FormHost::resetCursor() {
    cursor_ = nullptr;
}

void FormHost::dropKeyboardGrab() {
    // Passes from host to host up the nesting until one overrides this; without an owner nothing
    // happens.
    if (owner_) owner_->dropKeyboardGrab();
}

int32_t FormHost::updateFormRect(Form* form) {
    const int32_t slot = slotOf(form);
    // A form without a slot here still has its controls updated; null gives 0.
    if (slot < 0) return form ? form->updateControls() : 0;
    Rect& rect = slots_[slot].rect;
    const Size size = form->size();
    if (size.width != width(rect) || size.height != height(rect)) {
        rect.right = clamp32(int64_t{rect.left} + size.width);
        rect.bottom = clamp32(int64_t{rect.top} + size.height);
        formResized(form);
    }
    // Looked up again because formResized may have led to the form's removal.
    return slotOf(form) >= 0 ? form->updateControls() : 0;
}

int32_t FormHost::relayout(Form*) {
    for (uint32_t i = 0; i < count_; ++i)
        slots_[i].form->invalidateAll();
    return 0;
}

void FormHost::restackForms(Form* from) {
    int64_t y = 0;
    bool moving = from == nullptr;
    for (uint32_t i = 0; i < count_; ++i) {
        Slot& slot = slots_[i];
        // Tested before hidden forms are skipped, so that when the form just hidden is the
        // starting one, those after it still move up.
        if (slot.form == from) moving = true;
        if (!slot.form->isActive()) continue;
        const int32_t h = height(slot.rect);
        if (moving) {
            slot.rect = Rect{0, clamp32(y), width(slot.rect), clamp32(y + h)};
            slot.form->invalidateAll();
        }
        // Forms before the starting one keep their place but add their height: with heights 20, 30
        // and 40, starting at the second, they land at 20 to 50 and 50 to 90.
        y += h;
    }
}

void FormHost::setFormPosition(Form* form, Point point) {
    for (uint32_t i = 0; i < count_; ++i) {
        Slot& slot = slots_[i];
        if (slot.form != form) continue;
        const int32_t w = width(slot.rect);
        const int32_t h = height(slot.rect);
        // A slot {10, 10, 60, 40} moved to (100, 5) becomes {100, 5, 150, 35}. No redraw is
        // requested here; that is left to the caller.
        slot.rect = Rect{point.x, point.y, clamp32(int64_t{point.x} + w), clamp32(int64_t{point.y} + h)};
    }
}

void FormHost::tickForms(void* tickData) {
    // A tick arriving from inside a form's tick handler is dropped, so form timers do not count
    // down twice.
    if (tickDepth_ > 0) return;
    ++tickDepth_;
    for (Form* form : shownForms())
        if (isShownHere(form)) form->event(2, tickData);
    --tickDepth_;
}

bool FormHost::formRectToHost(Form* form, Rect& rect) {
    const int32_t slot = slotOf(form);
    if (slot < 0) return false;
    const Rect& at = slots_[slot].rect;
    // For a form at (30, 50), {5, 5, 15, 15} becomes {35, 55, 45, 65}.
    rect = Rect{clamp32(int64_t{rect.left} + at.left), clamp32(int64_t{rect.top} + at.top),
                clamp32(int64_t{rect.right} + at.left), clamp32(int64_t{rect.bottom} + at.top)};
    return true;
}

bool FormHost::formPointToHost(Form* form, Point& point) {
    const int32_t slot = slotOf(form);
    if (slot < 0) return false;
    point.x = clamp32(int64_t{point.x} + slots_[slot].rect.left);
    point.y = clamp32(int64_t{point.y} + slots_[slot].rect.top);
    return true;
}

bool FormHost::hostPointToForm(Form* form, Point& point) {
    const int32_t slot = slotOf(form);
    if (slot < 0) return false;
    // The reverse of formPointToHost: with the form at x 30, host x 35 becomes 5.
    point.x = clamp32(int64_t{point.x} - slots_[slot].rect.left);
    point.y = clamp32(int64_t{point.y} - slots_[slot].rect.top);
    return true;
}

FormViewSite* FormHost::ownerContext() {
    return owner_ ? owner_->ownerContext() : nullptr;
}

Size FormHost::contentSize() const {
    Size size;
    for (uint32_t i = 0; i < count_; ++i) {
        if (!slots_[i].form->isActive()) continue;
        // Measured from the host's origin, not between the forms' edges: a single form from x 20
        // to 50 gives width 50.
        size.width = std::max(size.width, slots_[i].rect.right);
        size.height = std::max(size.height, slots_[i].rect.bottom);
    }
    return size;
}

Form* FormHost::formAt(Point point) const {
    for (uint32_t i = 0; i < count_; ++i)
        if (slots_[i].form->isActive() && holds(slots_[i].rect, point)) return slots_[i].form;
    return nullptr;
}

Control* FormHost::controlAt(Point point) {
    Form* form = formAt(point);
    // The point is this function's own copy, so it can be converted in place; controlAtDeep then
    // searches nested hosts too.
    if (!form || !hostPointToForm(form, point)) return nullptr;
    return form->controlAtDeep(point.x, point.y);
}

Control* FormHost::findControlByTag(int32_t tag) {
    // The lowest slot with a match wins. A negative tag finds nothing, as the forms refuse it.
    for (Form* form : shownForms())
        if (Control* control = form->findControlByTag(tag)) return control;
    return nullptr;
}

bool FormHost::showPopupMenu(Control*) {
    return false;
}

void FormHost::hidePopupMenu() {}
