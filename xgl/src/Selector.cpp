/*
 * Turns mouse, wheel and key input into a position from 0 to 1 and draws the control from it.
 * handleEvent lets the base act first, then passes the event to one handler, which works out a new
 * position, hands it to storePosition and reports through notify. storePosition is the one place
 * that changes position_; the grid index and the value are derived from it on demand. setValue and
 * setStep take the same path but report nothing. Pictures come from the form's picture manager, so
 * setForm and clearForm pair attaching with releasing.
 */
#include "xgl/src/Selector.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/RecordFloat.h"
#include "xgl/src/Region.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/Picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A change smaller than this is no movement.
constexpr float positionEpsilon = 0.0001f;
constexpr double wheelNotch = 120.0;
// A wheel delta of 120 moves the position by this much, whatever the number of steps.
constexpr double wheelStep = 0.1;
// The rotary geometry: the knob's centre lies 16 pixels in from its top-left corner, less the offsets.
constexpr double rotaryRadius = 16.0;

enum Key : int32_t {
    KeyHome = 22,
    KeyEnd = 23,
    KeyPageUp = 24,
    KeyPageDown = 25,
    KeyUp = 129,
    KeyDown = 130,
    KeyNumpad5 = 149,
};

float clampUnit(float position) {
    // NaN compares false both ways and ends at 0.
    if (!(position > 0.0f)) return 0.0f;
    return std::min(position, 1.0f);
}

// A picture that reports fewer than 1 frame counts as 1, so 0 means only that there is no picture.
uint32_t framesOf(const Picture* picture) {
    return picture ? static_cast<uint32_t>(std::max(picture->frameCount(), 1)) : 0;
}

} // namespace

Selector::Selector() {
    setFocusable(true);
}

// ---- values ---------------------------------------------------------------------------------------------

uint32_t Selector::gridSteps() const {
    return std::max<uint32_t>(steps_, 1);
}

int32_t Selector::stepIndex() const {
    return static_cast<int32_t>(std::trunc(double{position_} * gridSteps() + 0.5));
}

// The range is signed, so a minimum above the maximum works too: from 10 down to 0 in 5 steps,
// index 2 gives 10 - 10 x 2 / 5 = 6.
float Selector::value() const {
    const double range = double{maximum_} - minimum_;
    return static_cast<float>(minimum_ + range * stepIndex() / gridSteps());
}

// The bounds are sorted because the minimum may be the larger number. std::clamp would hand a NaN
// back unchanged, so that case becomes the minimum.
float Selector::clampToRange(float value) const {
    const float low = std::min(minimum_, maximum_);
    const float high = std::max(minimum_, maximum_);
    if (std::isnan(value)) return minimum_;
    return std::clamp(value, low, high);
}

// The difference is taken from the stored position, not from the last request, so a slow series of
// requests takes effect once it has drifted far enough.
bool Selector::storePosition(float position) {
    position = clampUnit(position);
    if (std::fabs(position - position_) <= positionEpsilon) return false;
    position_ = position;
    invalidate(0);
    // A handle drawn over a see-through track moves the opaque area with it.
    if (!frameMode_ && form() && knobIsOpaque()) form()->requestRedraw();
    return true;
}

void Selector::setValue(float value) {
    const double range = double{maximum_} - minimum_;
    // An empty range would divide by zero. With -10 to 10, value 5 gives 15 / 20 = 0.75; a value
    // outside the range ends at 0 or 1 in storePosition.
    const double position = range == 0.0 ? 0.0 : (double{value} - minimum_) / range;
    storePosition(static_cast<float>(position));
}

void Selector::setStep(int32_t index) {
    storePosition(static_cast<float>(static_cast<double>(index) / gridSteps()));
}

// The position stays, so the value moves with the range: with 10 steps, position 0.5 means 5 in 0
// to 10 but 0 in -10 to 10.
void Selector::setMinimum(float minimum) {
    if (minimum == minimum_) return;
    minimum_ = minimum;
    defaultValue_ = clampToRange(defaultValue_);
    invalidate(0);
}

void Selector::setMaximum(float maximum) {
    if (maximum == maximum_) return;
    maximum_ = maximum;
    defaultValue_ = clampToRange(defaultValue_);
    invalidate(0);
}

// The clamp uses the range of this moment, so set the minimum and maximum first: a default of 50
// given while the range is 0 to 1 is stored as 1.
void Selector::setDefaultValue(float value) {
    defaultValue_ = clampToRange(value);
}

// A 0 is stored as given, and gridSteps makes it 1 wherever it divides. The position is not
// snapped to the new grid.
void Selector::setSteps(uint32_t steps) {
    steps_ = steps;
    invalidate(0);
}

bool Selector::resetValue(float& value) const {
    switch (resetMode_) {
    case ResetDoubleClickZero:
        // Zero has to lie strictly inside, so a range of 0 to 1 has no reset in this mode.
        if (!(minimum_ < 0.0f && 0.0f < maximum_)) return false;
        value = 0.0f;
        return true;
    case ResetNone:
        return false;
    default:
        // Mode numbers outside the enum also end here, but only from the keypad's 5, since
        // resetGesture knows no gesture for them. The clamp is repeated because read stores the
        // default as it finds it.
        value = clampToRange(defaultValue_);
        return true;
    }
}

void Selector::notify(int32_t cause, const void* data) {
    // The record is a local, so its address is good only during this call. A caller that touches
    // the control afterwards must hold aliveFlag across it.
    const SelectorEventData record{cause, data, stepIndex(), value()};
    notifyListeners(NotifyActivated, &record, false);
}

// ---- events ---------------------------------------------------------------------------------------------

bool Selector::handleEvent(int32_t id, void* data) {
    if (id == NotifyActivated) {
        // The form lost the mouse: the drag ends.
        if (hasFocus()) killFormFocus();
        return true;
    }
    // The base's focus request reaches listeners, who may delete the control.
    const std::shared_ptr<const bool> alive = aliveFlag();
    const bool base = Control::handleEvent(id, data);
    if (!*alive) return true;
    // The handlers cast data to their event record and read it without a further test.
    if (!data) return base;
    switch (id) {
    case EventMouseWheel:
        return handleWheel(data);
    case EventMouseButton:
        return handleButton(data);
    case EventMouseMove:
        // handleButton takes the focus on a press, so moves drag only from then until the focus is
        // given up.
        return hasFocus() ? handleMove(data) : base;
    case EventKeyDown:
        return handleKey(data, base);
    default:
        return base;
    }
}

bool Selector::handleWheel(void* data) {
    const auto* wheel = static_cast<const MouseWheelEventData*>(data);
    const double step = (wheel->modifiers & KeyShift) ? 1.0 : wheelStep;
    // Position 0.35 with delta 120 goes to 0.45; with Shift it would reach 1.35 and is held at 1.
    // The result is ignored, so listeners hear of a wheel event even when an end stops it.
    storePosition(static_cast<float>(position_ + wheel->delta / wheelNotch * step));
    const std::shared_ptr<const bool> alive = aliveFlag();
    notify(EventMouseWheel, data);
    if (*alive) invalidate(0);
    return true;
}

// The Ctrl mode looks at neither button nor action, so letting the button go with Ctrl held
// restores the value again, even after a drag.
bool Selector::resetGesture(const void* data) {
    const auto* button = static_cast<const MouseButtonEventData*>(data);
    bool applies = false;
    switch (resetMode_) {
    case ResetDoubleClickZero:
    case ResetDoubleClick:
        applies = button->button == MouseButtonLeft && button->action == MouseActionDoubleClick;
        break;
    case ResetCtrlClick:
        applies = (button->modifiers & KeyCtrl) != 0;
        break;
    case ResetRightClick:
        applies = button->button == MouseButtonRight &&
                  (button->action == MouseActionDown || button->action == MouseActionDoubleClick);
        break;
    default:
        break;
    }
    float value = 0.0f;
    if (!applies || !resetValue(value)) return false;
    setValue(value);
    return true;
}

bool Selector::handleButton(void* data) {
    const auto* button = static_cast<const MouseButtonEventData*>(data);
    // The reset comes first so that a relative drag begun by this press takes the restored
    // position as its reference.
    const bool reset = resetGesture(data);
    const std::shared_ptr<const bool> alive = aliveFlag();
    if (button->action == MouseActionDown) {
        if (dragMode_ == DragRelative) {
            referenceCoordinate_ = vertical_ ? button->y : button->x;
            referencePosition_ = position_;
        } else if (!reset) {
            // A reset press keeps its value rather than jumping to the pointer.
            storePosition(pointerPosition(button->x, button->y, button->modifiers));
        }
        notify(EventMouseButton, data);
        // A listener may have deleted the control, so the focus that starts the drag is taken only
        // while it still exists.
        if (*alive) setFocus();
        return true;
    }
    // Releases and double-clicks come here and end a drag, so a double-click that resets does not
    // start one.
    notify(EventMouseButton, data);
    if (*alive && hasFocus()) killFormFocus();
    return true;
}

bool Selector::handleMove(void* data) {
    const auto* move = static_cast<const MouseMoveEventData*>(data);
    // A move that changes nothing is swallowed without a report. No member is touched after
    // notify, so no alive flag is needed.
    if (!storePosition(pointerPosition(move->x, move->y, move->modifiers))) return true;
    notify(EventMouseMove, data);
    return true;
}

bool Selector::handleKey(void* data, bool base) {
    if (!keySteps_ || !isFocused()) return base;
    const auto* key = static_cast<const KeyDownEventData*>(data);
    // The step carries the sign of the range, so KeyUp heads for the maximum even when that is the
    // smaller number.
    const double step = (double{maximum_} - minimum_) / gridSteps();
    // Stepping starts from the grid value: with 0 to 1 in 10 steps, position 0.34 counts as 0.3
    // and KeyUp goes to 0.4.
    const float now = value();
    double wanted = now;
    switch (key->keyCode & keyCodeMask) {
    case KeyUp:
        wanted = now + step;
        break;
    case KeyDown:
        wanted = now - step;
        break;
    case KeyPageUp:
        wanted = now + 10 * step;
        break;
    case KeyPageDown:
        wanted = now - 10 * step;
        break;
    case KeyHome:
        wanted = maximum_;
        break;
    case KeyEnd:
        wanted = minimum_;
        break;
    case KeyNumpad5: {
        float reset = now;
        if (resetValue(reset)) wanted = reset;
        break;
    }
    default:
        return base;
    }
    // Ten steps can overshoot: with 0 to 10 in 5 steps, KeyPageUp at 4 asks for 24 and gets 10. At
    // an end next equals now and nothing is reported, yet the key still counts as used.
    const float next = clampToRange(static_cast<float>(wanted));
    if (next != now) {
        setValue(next);
        notify(EventKeyDown, data);
    }
    return true;
}

// ---- geometry -------------------------------------------------------------------------------------------

float Selector::pointerPosition(int32_t x, int32_t y, int32_t modifiers) {
    // Relative dragging moves its reference in here, so call this once per pointer event. An
    // unknown drag mode gives back the current position.
    const Rect& rect = bounds();
    switch (dragMode_) {
    case DragRelative: {
        const int64_t coordinate = vertical_ ? y : x;
        // The distance from the first to the last pixel: a height of 101 gives 100, so at scale 1
        // moving up 10 pixels adds 0.1.
        const int64_t span = int64_t{vertical_ ? rect.height() : rect.width()} - 1;
        if (span <= 0) return position_;
        double factor = dragScale_;
        if (modifiers & KeyShift) factor *= fineFactor_;
        const double moved = factor * double(coordinate - referenceCoordinate_) / double(span);
        const double position = vertical_ ? referencePosition_ - moved : referencePosition_ + moved;
        // Past an end the reference stays put, so the pointer has to return to where it left the
        // range before the position moves again. NaN fails both comparisons and needs its own
        // test.
        if (position < 0.0 || position > 1.0 || std::isnan(position)) return clampUnit(float(position));
        // Moving the reference along means that Shift pressed during a drag slows only the later
        // movement, without a jump. Moves too small for storePosition also add up here.
        referenceCoordinate_ = static_cast<int32_t>(coordinate);
        referencePosition_ = static_cast<float>(position);
        return referencePosition_;
    }
    case DragAbsolute: {
        // The inset counts at both ends: height 101 and inset 8 leave 84, so a pointer 8 pixels
        // below the top gives 1 and one 92 below gives 0.
        const int64_t span = int64_t{vertical_ ? rect.height() : rect.width()} - 2 * int64_t{trackInset_} - 1;
        if (span <= 0) return position_;
        if (vertical_)
            return clampUnit(float(1.0 - double(int64_t{y} - rect.top - trackInset_) / double(span)));
        return clampUnit(float(double(int64_t{x} - rect.left - trackInset_) / double(span)));
    }
    case DragRotary: {
        const float angle = rotaryPosition(x, y);
        if (!freeRotation_) {
            // The gap at the bottom between the ends cannot be crossed.
            if (angle <= 0.25f && position_ >= 0.75f) return position_;
            // The way round leads through the upper half: at position 0.1 a pointer at 0.9 is
            // ignored, on a press as well as on a move.
            if (angle >= 0.75f && position_ <= 0.25f) return position_;
        }
        return clampUnit(angle);
    }
    default:
        return position_;
    }
}

// 0 at the bottom, clockwise: 0.25 left, 0.5 top, 0.75 right.
float Selector::rotaryPosition(int32_t x, int32_t y) const {
    const Rect& rect = bounds();
    int64_t px = int64_t{x} - rect.left + centreOffsetX_;
    int64_t py = int64_t{y} - rect.top + centreOffsetY_;
    bool mayFlip = true;
    bool above = false;
    if (px < 0) {
        // The distance is mirrored to the far side: at width 32, px -10 becomes 42 and u 1.625
        // instead of -1.625. The cosine uses only the square of u, so switching the flip off keeps
        // the angle in the left half.
        px = int64_t{rect.width()} + (int64_t{rect.left} - centreOffsetX_ - x);
        mayFlip = false;
    }
    if (py < 0) {
        py = int64_t{rect.height()} + (int64_t{rect.top} - centreOffsetY_ - y);
        above = true;
    }
    // With offsets of 2, a pointer 30 right and 14 down gives px 32 and py 16, so u is 1 and v is
    // 0. That is a quarter turn, flipped to 0.75 because it lies right of the centre.
    const double u = double(px) / rotaryRadius - 1.0;
    const double v = 1.0 - double(py) / rotaryRadius;
    double angle = 0.0;
    if (u != 0.0 || v != 0.0) {
        // Rounding can push the quotient just past 1, where acos would give NaN.
        const double cosine = std::clamp(-v / std::sqrt(u * u + v * v), -1.0, 1.0);
        angle = std::acos(cosine) / (2.0 * std::numbers::pi);
        if (u > 0.0 && mayFlip) angle = 1.0 - angle;
    }
    if (above) {
        // v was mirrored to below the centre, so the angle is reflected back: 0.1 becomes 0.4, and
        // 0.9 becomes -0.4 and then 0.6.
        angle = 0.5 - angle;
        if (angle < 0.0) angle += 1.0;
    }
    return static_cast<float>(angle);
}

Rect Selector::knobRect() const {
    const Picture* knob = knob_.object();
    if (!knob) return Rect{};
    const Rect& rect = bounds();
    const int64_t w = knob->frameWidth();
    const int64_t h = knob->frameHeight();
    int64_t x = rect.left;
    int64_t y = rect.top;
    if (!frameMode_) {
        const double p = position_;
        if (vertical_) {
            // Position 0 is at the bottom: with height 100 and a handle of 20, the handle starts
            // 80 pixels down at 0 and 1 pixel down at 1.
            const int64_t free = int64_t{rect.height()} - h;
            y = static_cast<int64_t>(std::trunc(double(rect.top + free) - p * double(free - 1)));
        } else {
            // One pixel stays free at the right: with width 100 and a handle of 20, the offsets
            // run from 0 to 79.
            const int64_t free = int64_t{rect.width()} - w - 1;
            x = static_cast<int64_t>(std::trunc(double(rect.left) + double(free) * p));
        }
    }
    return Rect{clamp32(x), clamp32(y), clamp32(x + w), clamp32(y + h)};
}

int32_t Selector::knobFrame() const {
    const int64_t frames = framesOf(knob_.object());
    if (frames == 0) return 0;
    if (!frameMode_) return !isEnabled() && disabledFrame_ ? 1 : 0;
    // With 11 frames and the last kept for the disabled state, position 0.5 shows frame 4,
    // position 1 shows frame 9, and a disabled control shows 10.
    int64_t frame = 0;
    if (isEnabled())
        frame = static_cast<int64_t>(double{position_} * double(frames - 1 - (disabledFrame_ ? 1 : 0)));
    else
        frame = disabledFrame_ ? frames - 1 : static_cast<int64_t>(double{position_} * double(frames - 1));
    // A single frame that is also the disabled one gives -1 at position 1, which becomes 0 here.
    return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, frames - 1));
}

// ---- drawing and resources ------------------------------------------------------------------------------

void Selector::paint(Picture& picture) {
    background_.draw(picture, bounds(), 0, bounds());
    const Picture* knob = knob_.object();
    if (!knob) return;
    const Rect at = knobRect();
    picture.drawFrame(at.left, at.top, *knob, knobFrame(), nullptr);
}

bool Selector::knobIsOpaque() const {
    const Picture* knob = knob_.object();
    return knob && !knob->isTransparent() && knob->frameWidth() > 0 && knob->frameHeight() > 0;
}

bool Selector::isTransparent() const {
    // In frame mode fitToKnob gives the control the knob picture's size, so that picture decides.
    // A handle covers only part, so otherwise the background decides.
    if (frameMode_ && knob_.object()) return knob_.object()->isTransparent();
    return background_.isTransparent();
}

// What the background covers of the control when it is opaque: a colour or a tiled picture the whole
// rectangle, a picture at its natural size its frame.
bool Selector::backgroundCover(Rect& out) const {
    if (background_.isTransparent()) return false;
    Rect cover = bounds();
    const Picture* picture = background_.picture().object();
    // A tiled picture counts for the whole rectangle only when it has border flags; without them
    // it is reckoned at its frame size.
    const bool stretched =
        background_.kind() == Background::KindTiled &&
        (picture->borderFlags() & (PictureInfo::topBottomBorders | PictureInfo::leftRightBorders)) != 0;
    if (background_.kind() != Background::KindColour && !stretched) {
        cover.right = clamp32(int64_t{cover.left} + picture->frameWidth());
        cover.bottom = clamp32(int64_t{cover.top} + picture->frameHeight());
    }
    return intersectRects(cover, bounds(), out);
}

bool Selector::getOpaqueRegion(Region& out) {
    Rect back;
    Rect knob;
    const bool hasBack = backgroundCover(back);
    const bool hasKnob = knobIsOpaque() && intersectRects(knobRect(), bounds(), knob);
    if (!hasBack && !hasKnob) return false;
    // A background over the whole control already contains the clipped knob, so no union is
    // needed.
    if (!hasKnob || (hasBack && back == bounds())) {
        out.setBounds(back);
        return true;
    }
    if (!hasBack) {
        out.setBounds(knob);
        return true;
    }
    const Region a(back);
    const Region b(knob);
    regionUnion(out, a, b);
    return true;
}

void Selector::setForm(Form* form) {
    if (attached_) {
        // The pictures go back to the manager they came from, so this has to precede the base call
        // that changes the form.
        releaseBackground(background_);
        if (this->form()) knob_.release(this->form()->pictureManager());
    }
    Control::setForm(form);
    attachBackground(background_);
    // fitToKnob reads the frame size, so the picture has to be attached before it runs.
    knob_.attach(form ? form->pictureManager() : nullptr, form && form->builtInPicturesOnly());
    attached_ = true;
    fitToKnob();
}

void Selector::clearForm() {
    if (attached_) {
        releaseBackground(background_);
        if (form()) knob_.release(form()->pictureManager());
    }
    attached_ = false;
    Control::clearForm();
}

void Selector::setKnobPicture(int32_t id) {
    if (id == knob_.id()) return;
    knob_.setId(id, form() ? form()->pictureManager() : nullptr, form() && form()->builtInPicturesOnly());
    fitToKnob();
    invalidate(0);
    if (form()) form()->requestRedraw();
}

void Selector::fitToKnob() {
    const Picture* knob = knob_.object();
    if (!knob) return;
    Rect rect = bounds();
    const int64_t w = knob->frameWidth();
    const int64_t h = knob->frameHeight();
    // A handle sets only the size across its track: a 20 x 10 handle makes a 30 x 200 vertical
    // fader 20 x 200. The mode and direction setters do not call this, so set them before the
    // picture or the form.
    if (frameMode_ || vertical_) rect.right = clamp32(rect.left + w);
    if (frameMode_ || !vertical_) rect.bottom = clamp32(rect.top + h);
    setBounds(rect);
}

// ---- record ---------------------------------------------------------------------------------------------

bool Selector::read(BinaryStream& stream) {
    // The plain fields are stored as they are read, so a failure further on leaves them changed;
    // the knob and the background are replaced only once the stream has proved good. The position
    // is not part of the record.
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (version < 10 || version > recordVersion) return false;
    stream.readInt32();
    const int32_t knobId = stream.readInt32();
    Background background;
    if (version >= 11) background.read(stream);
    minimum_ = stream.readFloat();
    maximum_ = stream.readFloat();
    steps_ = stream.readUInt32();
    frameMode_ = stream.readUInt8() != 0;
    vertical_ = stream.readUInt8() != 0;
    keySteps_ = stream.readUInt8() != 0;
    disabledFrame_ = stream.readUInt8() != 0;
    dragMode_ = stream.readInt32();
    dragScale_ = stream.readFloat();
    trackInset_ = stream.readInt32();
    centreOffsetX_ = stream.readUInt32();
    centreOffsetY_ = stream.readUInt32();
    freeRotation_ = stream.readUInt8() != 0;
    // Older versions leave these three fields as they were, which on a new control means the
    // defaults of the class.
    if (version == 12) {
        fineFactor_ = stream.readFloat();
        defaultValue_ = stream.readFloat();
        resetMode_ = stream.readInt32();
    }
    if (!stream.isGood()) return false;
    // No manager is passed, so only the ids are set here and setForm attaches the pictures.
    knob_.setId(knobId, nullptr, false);
    background_.setKind(background.kind());
    background_.setColour(background.colour());
    background_.picture().setId(background.picture().id(), nullptr, false);
    return true;
}

// The order and widths must match read, which skips the constant 1 after the version.
bool Selector::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(recordVersion);
    stream.writeInt32(1);
    stream.writeInt32(knob_.id());
    background_.write(stream);
    writeFloat32(stream, minimum_);
    writeFloat32(stream, maximum_);
    stream.writeUInt32(steps_);
    stream.writeBool(frameMode_);
    stream.writeBool(vertical_);
    stream.writeBool(keySteps_);
    stream.writeBool(disabledFrame_);
    stream.writeInt32(dragMode_);
    writeFloat32(stream, dragScale_);
    stream.writeInt32(trackInset_);
    stream.writeUInt32(centreOffsetX_);
    stream.writeUInt32(centreOffsetY_);
    stream.writeBool(freeRotation_);
    writeFloat32(stream, fineFactor_);
    writeFloat32(stream, defaultValue_);
    stream.writeInt32(resetMode_);
    return stream.isGood();
}

void registerSelectorKind() {
    registerControlKind(Selector::name, Selector::create);
    registerControlKind(Selector::oldName, Selector::create);
}
