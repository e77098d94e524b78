/*
 * Holds a widget's state and passes changes on to the form that contains it. Painting is deferred:
 * invalidate only collects dirty flags, getUpdateRegion turns them into an area, and draw later
 * calls paint once per rectangle under a matching clip. User actions travel outwards through
 * notifyListeners, which copes with listeners that change the list or delete the control. The
 * resource helpers go through the form's managers, so they have an effect only between setForm and
 * clearForm.
 */
#include "xgl/src/Control.h"

#include "xgl/src/Background.h"
#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/FormHost.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/Region.h"
#include "xgl/src/TextBox.h"
#include "xgl/src/TextPart.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/PictureStateSaver.h"

#include <algorithm>

namespace {

// Calls f for each rectangle of region; a region without nodes stands for its bounding box.
template <class F> void forEachRect(const Region& region, F f) {
    if (!region.first()) {
        if (!region.bounds().isEmpty()) f(region.bounds());
        return;
    }
    for (const RegionNode* node = region.first(); node; node = node->next)
        f(node->rect);
}

} // namespace

Control::~Control() {
    *alive_ = false;
}

bool Control::handleEvent(int32_t id, void* data) {
    if (id == EventMouseButton && data) {
        const auto* button = static_cast<const MouseButtonEventData*>(data);
        if (button->button == MouseButtonLeft && button->action != MouseActionUp && form_)
            form_->requestKeyboardFocus(this, focusable_);
        return false;
    }
    if (id == NotifyFocusChanged) {
        focusLost();
        return true;
    }
    return false;
}

void Control::setId(int32_t id) {
    id_ = id;
}

void Control::setLayer(uint32_t layer) {
    // A layer of -1 arrives as 4294967295 and so ends on 6, as 8 does; 7 itself is kept.
    const int32_t value = layer > uint32_t{topLayer} ? topLayer - 1 : static_cast<int32_t>(layer);
    if (value == layer_) return;
    layer_ = value;
    if (form_) form_->controlLayerChanged(this);
}

void Control::bringToFront() {
    if (form_) form_->bringControlToFront(this);
}

void Control::setBounds(const Rect& rect) {
    if (rect == rect_) return;
    invalidate(0);
    if (!form_) {
        rect_ = rect;
        return;
    }
    // Dirty flags carry no position: the area collected later is the new rectangle, so whatever
    // only the old one covered is reported here. Moving from columns 0-100 to 20-120 leaves
    // columns 0-20 uncovered.
    Region old(rect_);
    Region now(rect);
    Region uncovered;
    regionSubtract(uncovered, old, now);
    rect_ = rect;
    form_->invalidateRegion(uncovered);
    // The opaque area moved with the rectangle, so the form's layer regions have to follow even
    // when nothing was uncovered.
    form_->requestRedraw();
}

bool Control::isTransparent() const {
    return transparent_;
}

bool Control::getOpaqueRegion(Region& out) {
    if (isTransparent()) return false;
    out.setBounds(rect_);
    return true;
}

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    // Stored before the form is told, so that the form finds the new state when it asks.
    enabled_ = enabled;
    if (form_) form_->controlEnabledChanged(this);
}

void Control::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (form_) form_->controlVisibleChanged(this);
    if (visible) invalidate(0);
}

int32_t Control::tag() const {
    return tag_;
}

void Control::setTag(int32_t tag) {
    tag_ = tag;
}

void Control::invalidate(uint32_t flags) {
    dirty_ |= flags == 0 ? allDirty : flags;
}

bool Control::getUpdateRegion(Region& out, uint32_t flags) {
    if (flags == 0) return false;
    out.setBounds(rect_);
    return true;
}

void Control::clearDirty() {
    dirty_ = 0;
}

// An override calls this before it acquires anything, because the acquire and attach helpers do
// nothing while form_ is null.
void Control::setForm(Form* form) {
    form_ = form;
}

// An override releases its resources before it calls this: once form_ is null the release helpers
// do nothing and the uses would stay counted.
void Control::clearForm() {
    form_ = nullptr;
}

int32_t Control::update() {
    return 0;
}

void Control::paint(Picture&) {}

bool Control::draw(Picture& picture, const Region& area) {
    forEachRect(area, [&](const Rect& rect) {
        // Restores the clip after each rectangle; without it the next one would be intersected
        // with this one's clip and disjoint rectangles would vanish.
        PictureStateSaver saver(picture);
        Rect clip = rect;
        // The caller's clip still bounds the painting, and a rectangle wholly outside it is
        // skipped.
        if (picture.isClipping() && !intersectRects(rect, picture.clipRect(), clip)) return;
        picture.setClipRect(clip);
        paint(picture);
    });
    return true;
}

void Control::focusLost() {}

void Control::addListener(ControlListener* listener) {
    listeners_.push_back(listener);
}

void Control::removeListener(ControlListener* listener) {
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found != listeners_.end()) listeners_.erase(found);
}

FormHost* Control::subHost() {
    return nullptr;
}

bool Control::notifyListeners(int32_t notification, const void* data, bool stopAtFirst) {
    // Listeners may add or remove listeners, or delete this control, while they are told: the walk goes
    // over a copy, skips listeners removed meanwhile, and ends when the control dies.
    const std::vector<ControlListener*> snapshot = listeners_;
    // Copied so that the whole walk reports one id, even if a listener calls setId.
    const int32_t id = id_;
    // The share keeps the flag readable after the control, and alive_ with it, is gone.
    const std::shared_ptr<bool> alive = alive_;
    bool handled = false;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        ControlListener* listener = snapshot[i];
        // An entry still in the list, counted so that a duplicate removed once is told once less.
        const auto before =
            std::count(snapshot.begin(), snapshot.begin() + static_cast<ptrdiff_t>(i), listener);
        // With the same listener twice in the snapshot and one entry removed during the first
        // call, the second turn finds 1 entry left and 1 earlier turn, so it is skipped.
        if (std::count(listeners_.begin(), listeners_.end(), listener) <= before) continue;
        const bool answer = listener && listener->onControlEvent(id, notification, data);
        // Has to come before the next turn, which reads listeners_ of a control that may no longer
        // exist.
        if (!*alive) return handled || answer;
        handled = handled || answer;
        if (answer && stopAtFirst) break;
    }
    return handled;
}

bool Control::notifyValueChanged(int32_t sourceEvent, const void* sourceData) {
    // The record lives on this stack frame: a listener may read it during the call but must not
    // keep its address.
    const ControlEventData data{sourceEvent, sourceData, 0};
    return notifyListeners(NotifyValueChanged, &data, false);
}

void Control::setFocused(bool focused) {
    if (!focusable_) return;
    focused_ = focused;
    invalidate(0);
    const ControlEventData data{0, nullptr, focused ? 1 : 0};
    // Stays the last step, since a listener may delete the control. The old state is not compared,
    // so setting the same focus state again notifies again.
    notifyListeners(NotifyFocusChanged, &data, false);
}

void Control::setFocus() {
    if (form_) form_->setFocus(this);
}

void Control::killFormFocus() {
    if (form_) form_->killFocus();
}

bool Control::hasFocus() const {
    return form_ && form_->focusControl() == this;
}

void Control::setCursor(const Cursor* cursor) {
    if (form_) form_->setCursor(this, cursor);
}

void Control::resetCursor() {
    if (form_) form_->resetCursor();
}

void Control::grabKeyboard(bool on) {
    if (!form_) return;
    if (on) {
        form_->requestKeyboardFocus(this, true);
        // Taking the focus may have moved this control out of its form.
        if (form_) form_->grabKeyboard(this, true);
        return;
    }
    form_->grabKeyboard(this, false);
}

void Control::startTimer(int32_t timerId, int32_t periodTicks) {
    if (form_) form_->addTimer(this, timerId, periodTicks);
}

void Control::stopTimer(int32_t timerId) {
    if (form_) form_->removeTimer(this, timerId);
}

Picture* Control::acquirePicture(int32_t id) {
    PictureManager* pictures = form_ ? form_->pictureManager() : nullptr;
    return pictures ? pictures->acquire(id, form_->builtInPicturesOnly()) : nullptr;
}

void Control::releasePicture(int32_t id) {
    if (PictureManager* pictures = form_ ? form_->pictureManager() : nullptr) pictures->release(id);
}

// Destroying a Background releases nothing, so an attached one needs releaseBackground while the
// control still has its form.
void Control::attachBackground(Background& background) {
    if (form_) background.attach(form_->pictureManager(), form_->builtInPicturesOnly());
}

void Control::releaseBackground(Background& background) {
    if (form_) background.release(form_->pictureManager());
}

// The built-in-pictures flag goes along because a text style may draw its glyphs from a strip
// picture.
void Control::attachText(TextPart& text) {
    if (form_) text.attach(form_->fontManager(), form_->builtInPicturesOnly());
}

void Control::releaseText(TextPart& text) {
    if (form_) text.release(form_->fontManager());
}

void Control::attachTextBox(TextBox& box) {
    if (form_) box.attach(form_->pictureManager(), form_->fontManager(), form_->builtInPicturesOnly());
}

void Control::detachTextBox(TextBox& box) {
    if (form_) box.detach(form_->pictureManager(), form_->fontManager());
}

void Control::setBackgroundPicture(Background& background, int32_t pictureId) {
    background.picture().setId(pictureId, form_ ? form_->pictureManager() : nullptr,
                               form_ && form_->builtInPicturesOnly());
}

void Control::setTextStyle(TextPart& text, int32_t styleId) {
    text.style().setId(styleId, form_ ? form_->fontManager() : nullptr,
                       form_ && form_->builtInPicturesOnly());
}
