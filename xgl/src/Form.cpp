// The form's controls, layers, resources, size and the links to its host.

#include "xgl/src/Form.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/Control.h"
#include "xgl/src/FormHost.h"
#include "xgl/src/FormWalk.h"
#include "xgl/src/ResourceProvider.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/Picture.h"

#include <algorithm>

// Read once by each form's constructor, so a later change does not reach forms that already exist.
int32_t defaultFormUpdateMode = 0;

Form::Form() : updateMode_(defaultFormUpdateMode), alive_(std::make_shared<bool>(true)) {
    background_.setKind(Background::KindColour);
}

Form::~Form() {
    *alive_ = false;
    // The host forgets this form before anything of it goes.
    if (FormHost* host = host_) {
        // Cleared before the host is told, so that nothing the teardown below triggers, such as
        // giving up keyboard focus, calls back into the host.
        host_ = nullptr;
        host->formDestroyed(this);
    }
    // In a destructor this virtual call runs Form's own version, whatever a subclass overrides.
    releaseResources();
    while (!controls_.empty()) {
        Control* control = controls_.back();
        // The control leaves the list before clearForm and delete, so a lookup made from either no
        // longer finds it.
        controls_.pop_back();
        control->clearForm();
        delete control;
    }
    timers_.clear();
}

// Compares addresses and never looks into the control, so the walks over a snapshot can ask about
// a control that was deleted meanwhile.
ptrdiff_t Form::indexOf(const Control* control) const {
    auto found = std::find(controls_.begin(), controls_.end(), control);
    return found == controls_.end() ? -1 : found - controls_.begin();
}

void Form::insertByLayer(Control* control) {
    // After the last control whose layer is not above the new one's: a new control lands on top of its layer.
    auto position = controls_.end();
    // With layers 0, 1, 1, 3 in the list, a new control of layer 1 steps back past the 3 and goes
    // in at index 3. The search relies on the list being sorted by layer already.
    while (position != controls_.begin() && (*(position - 1))->layer() > control->layer())
        --position;
    controls_.insert(position, control);
    ++listVersion_;
}

void Form::addControl(Control* control) {
    if (!control || contains(control)) return;
    control->setEnabled(true);
    control->setVisible(true);
    insertByLayer(control);
    // Without resources the control gets no form pointer yet; acquireResources hands it out later.
    if (resourcesHeld_) control->setForm(this);
    control->invalidate(0);
    requestRedraw();
}

void Form::bringControlToFront(Control* control) {
    const ptrdiff_t index = indexOf(control);
    if (index < 0) return;
    ptrdiff_t last = index;
    // Finds the end of the control's own layer, since going further would break the layer order
    // that insertByLayer depends on.
    while (last + 1 < static_cast<ptrdiff_t>(controls_.size()) &&
           controls_[last + 1]->layer() == control->layer())
        ++last;
    if (last == index) return;
    // Moves the control behind its layer mates and keeps their order: A, B, C of one layer become
    // B, C, A when A is brought to the front.
    std::rotate(controls_.begin() + index, controls_.begin() + index + 1, controls_.begin() + last + 1);
    ++listVersion_;
    control->invalidate(0);
}

// Call this after the control has its new layer: it is taken out and sorted in again by layer(),
// which also puts it on top of the controls already on that layer.
void Form::controlLayerChanged(Control* control) {
    const ptrdiff_t index = indexOf(control);
    if (index < 0) return;
    controls_.erase(controls_.begin() + index);
    insertByLayer(control);
    requestRedraw();
}

Control* Form::findControl(int32_t id) const {
    // Walks from the end because the list runs from lowest to topmost.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->id() == id) return *it;
    return nullptr;
}

Control* Form::findControlAt(Point point) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        const Control* control = *it;
        const Rect& r = control->bounds();
        // The right and bottom edges are outside: a control from 10 to 20 holds 10 to 19, so of
        // two controls that touch only one holds a point.
        if (control->isVisible() && control->isEnabled() && point.x >= r.left && point.x < r.right &&
            point.y >= r.top && point.y < r.bottom)
            return *it;
    }
    return nullptr;
}

// Drops every reference of the form to a control that leaves it.
void Form::forgetControl(Control* control) {
    // The form's focus control and the host's keyboard focus are separate, so each is given up by
    // itself here and below.
    if (focus_ == control) killFocus();
    if (hover_ == control) hover_ = nullptr;
    if (pointer_ == control) pointer_ = nullptr;
    if (cursorControl_ == control) resetCursor();
    if (control->isFocused()) requestKeyboardFocus(control, false);
    dropTimersOf(control);
    if (host_) host_->controlRemoved(control);
}

Control* Form::takeControl(int32_t id) {
    Control* control = findControl(id);
    if (!control) return nullptr;
    Guard guard(*this);
    forgetControl(control);
    // Losing the keyboard focus tells the control's listeners, who may have removed it (or this form).
    if (guard.formDied() || !contains(control)) return nullptr;
    // Copied now, because the area has to be redrawn after the control has left.
    const Rect rect = control->bounds();
    control->clearForm();
    // Or it goes as it leaves the form.
    const ptrdiff_t index = indexOf(control);
    // The index is looked up only after clearForm, since a position found earlier could be out of
    // date by now.
    if (index < 0) return nullptr;
    controls_.erase(controls_.begin() + index);
    ++listVersion_;
    invalidateRect(rect);
    requestRedraw();
    return control;
}

Control* Form::removeControl(int32_t id) {
    return takeControl(id);
}

void Form::deleteControl(int32_t id) {
    delete takeControl(id);
}

void Form::deleteAllControls() {
    // Marks the whole form once, so the loop needs no rectangle for each control.
    allDirty_ = true;
    killFocus();
    hover_ = nullptr;
    pointer_ = nullptr;
    resetCursor();
    while (!controls_.empty()) {
        Control* control = controls_.back();
        if (control->isFocused()) requestKeyboardFocus(control, false);
        // Giving up the focus can change the list. If this control is no longer the last one, the
        // loop starts again with the new last one instead of popping the wrong control.
        if (controls_.empty() || controls_.back() != control) continue;
        controls_.pop_back();
        ++listVersion_;
        dropTimersOf(control);
        if (host_) host_->controlRemoved(control);
        control->clearForm();
        delete control;
    }
    requestRedraw();
}

// Disabling drops the hover reference without a mouse-leave event; hiding, in
// controlVisibleChanged, sends one through dropHover.
void Form::controlEnabledChanged(Control* control) {
    if (!control->isEnabled()) {
        if (focus_ == control) killFocus();
        if (hover_ == control) hover_ = nullptr;
        if (pointer_ == control) pointer_ = nullptr;
        if (cursorControl_ == control) resetCursor();
    }
    if (host_) host_->controlEnabledChanged(control);
}

void Form::controlVisibleChanged(Control* control) {
    if (!control->isVisible()) {
        if (focus_ == control) killFocus();
        if (hover_ == control) dropHover();
        if (pointer_ == control) pointer_ = nullptr;
        if (cursorControl_ == control) resetCursor();
        // What the control showed must go from the screen too.
        invalidateRect(control->bounds());
    }
    requestRedraw();
    if (host_) host_->controlVisibleChanged(control);
}

void Form::setControlEnabled(int32_t id, bool enabled) {
    Control* control = findControl(id);
    if (control && control->isEnabled() != enabled) control->setEnabled(enabled);
}

void Form::setControlVisible(int32_t id, bool visible) {
    Control* control = findControl(id);
    if (!control) return;
    control->setVisible(visible);
    control->invalidate(0);
    requestRedraw();
}

void Form::requestKeyboardFocus(Control* control, bool focusable) {
    if (host_) host_->setKeyboardFocus(control, this, focusable);
}

void Form::grabKeyboard(Control* control, bool on) {
    if (host_) host_->setKeyboardGrab(control, on);
}

void Form::setCursor(Control* control, const Cursor* cursor) {
    // Remembered even without a host, so that the cursor is reset when this control is disabled,
    // hidden or removed.
    cursorControl_ = control;
    if (host_) host_->setCursor(this, cursor);
}

void Form::resetCursor() {
    // When no control of this form has set a cursor, the host's cursor is left alone.
    if (!cursorControl_) return;
    cursorControl_ = nullptr;
    if (host_) host_->resetCursor();
}

void Form::setFocus(Control* control) {
    if (!control) {
        killFocus();
        return;
    }
    focus_ = control;
    if (host_) host_->setFocusForm(this);
}

void Form::killFocus() {
    if (!focus_) return;
    // Cleared before the host is told, so a nested call to killFocus returns at once.
    focus_ = nullptr;
    if (host_) host_->clearFocusForm();
}

int32_t Form::updateControls() {
    int32_t result = 0;
    Guard guard(*this);
    for (Control* control : std::vector<Control*>(controls_)) {
        // Comes before contains, which reads the form's own list and must not run once an update
        // has deleted the form.
        if (guard.formDied()) break;
        if (contains(control)) result = control->update();
    }
    return result;
}

void Form::setActive(bool active) {
    active_ = active;
    if (active) return;
    killFocus();
    resetCursor();
    dropHover();
    pointer_ = nullptr;
}

// The control under the pointer hears that the pointer has gone, so that its hover look ends with it.
void Form::dropHover() {
    Control* control = hover_;
    // The reference is cleared before the event goes out, so a handler that asks for the hover
    // control gets null.
    hover_ = nullptr;
    if (!control || !contains(control)) return;
    MouseCrossingEventData crossing{0, 0};
    control->event(EventMouseLeave, &crossing);
}

Size Form::size() const {
    return Size{width_, height_};
}

void Form::resize(const Size& size) {
    setSize(size);
}

void Form::setSize(const Size& size) {
    if (size.width == width_ && size.height == height_) return;
    if (!layoutOnResize_) {
        width_ = size.width;
        height_ = size.height;
    } else {
        const Size target{std::max(size.width, minWidth_), std::max(size.height, minHeight_)};
        // The raised size can equal the present one: at a minimum width of 200, a form 200 wide
        // that is asked for 150 stays as it is.
        if (target.width == width_ && target.height == height_) return;
        const Size old{width_, height_};
        width_ = target.width;
        height_ = target.height;
        // Runs after the members hold the new size, because layoutControls takes the old size from
        // its argument and the new one from the members.
        layoutControls(old);
    }
    invalidateAll();
    requestRedraw();
}

void Form::layoutControls(const Size& oldSize) {
    // Old minus new, so growing gives a negative number: from 300 to 400 wide dw is -100, and
    // subtracting it moves an edge 100 to the right. The 64-bit arithmetic cannot overflow, and
    // clamp32 brings the result back into range.
    const int64_t dw = int64_t{oldSize.width} - width_;
    const int64_t dh = int64_t{oldSize.height} - height_;
    // Each size is halved before subtracting, so that single-pixel steps add up without drift: 300
    // to 301 moves a centred control by 0 and 301 to 302 by 1, the same as 300 to 302 at once.
    const int64_t halfDw = int64_t{oldSize.width / 2} - width_ / 2;
    const int64_t halfDh = int64_t{oldSize.height / 2} - height_ / 2;
    for (Control* control : std::vector<Control*>(controls_)) {
        if (!contains(control)) continue;
        Rect rect = control->bounds();
        const int32_t mode = control->resizeMode();
        // The low four bits govern the horizontal edges and the next four the vertical ones: 1
        // stretches, 2 moves with the far edge, 3 moves with the centre, and other values leave
        // the edges alone. Mode 0x21 stretches the width and keeps the distance to the bottom.
        switch (mode & 0xF) {
        case 1:
            rect.right = clamp32(rect.right - dw);
            break;
        case 2:
            rect.left = clamp32(rect.left - dw);
            rect.right = clamp32(rect.right - dw);
            break;
        case 3:
            rect.left = clamp32(rect.left - halfDw);
            rect.right = clamp32(rect.right - halfDw);
            break;
        default:
            break;
        }
        switch ((mode >> 4) & 0xF) {
        case 1:
            rect.bottom = clamp32(rect.bottom - dh);
            break;
        case 2:
            rect.top = clamp32(rect.top - dh);
            rect.bottom = clamp32(rect.bottom - dh);
            break;
        case 3:
            rect.top = clamp32(rect.top - halfDh);
            rect.bottom = clamp32(rect.bottom - halfDh);
            break;
        default:
            break;
        }
        if (!(rect == control->bounds())) control->setBounds(rect);
    }
}

Size Form::designSize() const {
    return Size{designWidth_, designHeight_};
}

void Form::setDesignSize(const Size& size) {
    designWidth_ = size.width;
    designHeight_ = size.height;
}

void Form::setMinimumSize(bool on, const Size& minimum) {
    layoutOnResize_ = on;
    if (on) {
        minWidth_ = minimum.width;
        minHeight_ = minimum.height;
    } else {
        // With layout off, setSize does not consult the minimum; it just records the size at this
        // moment.
        minWidth_ = width_;
        minHeight_ = height_;
    }
}

bool Form::isTransparent() const {
    return transparent_;
}

void Form::setResourceProvider(ResourceProvider* provider) {
    provider_ = provider;
}

void Form::setHost(FormHost* host) {
    host_ = host;
}

PictureManager* Form::pictureManager() const {
    return provider_ ? provider_->pictureManager() : nullptr;
}

FontManager* Form::fontManager() const {
    return provider_ ? provider_->fontManager() : nullptr;
}

void Form::setUpdateMode(int32_t mode) {
    updateMode_ = mode;
    requestRedraw();
}

void Form::setBuiltInPicturesOnly(bool on) {
    builtInOnly_ = on;
}

// The background's picture, and what the form derives from it: transparency and size.
void Form::attachBackground() {
    background_.attach(pictureManager(), builtInOnly_);
    switch (background_.kind()) {
    case Background::KindNone:
        transparent_ = true;
        break;
    case Background::KindColour:
        // Only a top byte of 0xFF counts as opaque: 0xFF000000 does, 0x80000000 does not.
        transparent_ = (background_.colour() >> 24) != 0xFF;
        break;
    case Background::KindFrame:
    case Background::KindTiled: {
        const Picture* picture = background_.picture().object();
        // A background picture that could not be had leaves the form opaque.
        transparent_ = picture && picture->isTransparent();
        break;
    }
    default:
        transparent_ = false;
        break;
    }
    // The background may change this rectangle, and the form takes its size from the result.
    Rect rect{0, 0, width_, height_};
    background_.fitRect(rect);
    width_ = clamp32(int64_t{rect.right} - rect.left);
    height_ = clamp32(int64_t{rect.bottom} - rect.top);
    // With layout on resize, the design and minimum sizes were set on their own and must not
    // follow the background.
    if (!layoutOnResize_) {
        designWidth_ = minWidth_ = width_;
        designHeight_ = minHeight_ = height_;
    }
    // Comes last, when transparency and size are both settled for the host to read.
    if (host_) host_->updateFormRect(this);
}

void Form::reattachBackground() {
    // Without resources only the setting changes, and acquireResources attaches the background
    // later.
    if (resourcesHeld_) {
        background_.release(pictureManager());
        attachBackground();
    }
    invalidateAll();
    requestRedraw();
}

void Form::setBackgroundKind(int32_t kind) {
    if (background_.setKind(kind)) reattachBackground();
}

void Form::setBackgroundPicture(int32_t pictureId) {
    if (pictureId == background_.picture().id()) return;
    // Released before setId, while the background still refers to the old picture.
    if (resourcesHeld_) background_.release(pictureManager());
    background_.picture().setId(pictureId, nullptr, builtInOnly_);
    reattachBackground();
}

void Form::acquireResources() {
    attachBackground();
    const bool held = resourcesHeld_;
    // Set before the loop, so that a control added while it runs gets its form pointer from
    // addControl, as it is not in the snapshot.
    resourcesHeld_ = true;
    // A repeated call attaches the background again but does not hand out the form pointers a
    // second time.
    if (!held) {
        for (Control* control : std::vector<Control*>(controls_))
            if (contains(control)) control->setForm(this);
    }
    requestRedraw();
}

void Form::releaseResources() {
    // Cleared directly, not through killFocus or resetCursor, so the host hears nothing about
    // these references; only the keyboard focus below goes through it.
    focus_ = nullptr;
    hover_ = nullptr;
    pointer_ = nullptr;
    cursorControl_ = nullptr;
    for (Control* control : std::vector<Control*>(controls_))
        if (contains(control) && control->isFocused()) requestKeyboardFocus(control, false);
    background_.release(pictureManager());
    resourcesHeld_ = false;
}

void Form::pointToScreen(Point& point) {
    // Converts in place. Without a host the point keeps its form coordinates and the caller gets
    // no sign of it; the three functions below work alike.
    if (host_) host_->formPointToScreen(this, point);
}

void Form::pointToWindow(Point& point) {
    if (host_) host_->formPointToWindow(this, point);
}

void Form::rectToScreen(Rect& rect) {
    if (host_) host_->formRectToScreen(this, rect);
}

void Form::rectToWindow(Rect& rect) {
    if (host_) host_->formRectToWindow(this, rect);
}
