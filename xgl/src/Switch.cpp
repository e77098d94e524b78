/*
 * Turns mouse, timer and capture events into value changes, listener reports and a choice of
 * picture frame. A click runs from handleEvent through handleMouse to press and later release;
 * armed_ is set between the two, so a release without a press does nothing. Listeners may delete
 * the control while being told, so the code after a notify either returns at once or checks the
 * alive flag before touching a member. The state count behind frameShown is recomputed when a form
 * is set and when a setter changes the picture or the frame flags.
 */
#include "xgl/src/Switch.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"

#include "gp/src/Common/BinaryStream.h"
#include "gp/src/Common/MessageBox.h"
#include "uia/src/Application.h"
#include "uia/src/DocumentOpener.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Picture.h"

#include <algorithm>

namespace {

// How far the caption moves while the switch is pressed.
constexpr int32_t pressedOffsetX = 1;
constexpr int32_t pressedOffsetY = 1;

} // namespace

Switch::Switch() {
    box_.setKind(Background::KindColour);
    box_.setColour(defaultColour);
    setFocusable(true);
}

bool Switch::handleEvent(int32_t id, void* data) {
    if (id == NotifyActivated) {
        // The form lost the mouse: the press ends without a report.
        release(0, nullptr);
        return true;
    }
    // The base's focus request reaches listeners, who may delete the control.
    const std::shared_ptr<const bool> alive = aliveFlag();
    const bool base = Control::handleEvent(id, data);
    // The flag is held by its own shared pointer, so it can still be read after the control is
    // gone; from here on no member may be used if it is false.
    if (!*alive) return true;
    if (id == EventTimer) {
        // The countdown delays only the first repeat. With a delay of 1 the first tick brings it
        // to 0 and the second tick reports, as does each later one until release stops the timer.
        if (mode_ == ModeRepeat) {
            if (repeatCountdown_ > 0)
                --repeatCountdown_;
            else
                notify(EventTimer, data, nullptr);
        }
        return true;
    }
    // For ids in this range the base's answer is dropped and handleMouse alone decides the result.
    if (id >= EventMouseButton && id < EventKeyDown) return handleMouse(id, data);
    return base;
}

bool Switch::handleMouse(int32_t id, void* data) {
    if (id == EventMouseEnter || id == EventMouseLeave) {
        // Enter and leave count as handled even without hover frames, but the count moves only
        // with them, and a stray leave cannot take the unsigned count below 0.
        if (hoverFrames_) {
            if (id == EventMouseEnter)
                ++hoverCount_;
            else if (hoverCount_ > 0)
                --hoverCount_;
            invalidate(0);
        }
        return true;
    }
    if (id != EventMouseButton || !data) return false;
    const auto* button = static_cast<const MouseButtonEventData*>(data);
    if (button->action == MouseActionDoubleClick && doubleClickAsPress_) {
        // The caller's record stays unchanged. The copy goes through handleEvent again so that the
        // base sees a press too, and it cannot recurse further because its action is now a plain
        // press.
        MouseButtonEventData asPress = *button;
        asPress.action = MouseActionDown;
        return handleEvent(EventMouseButton, &asPress);
    }
    // This mode reports presses, releases and double clicks alike, without arming, toggling the
    // value or taking the mouse.
    if (mode_ == ModeAnyButton) {
        notify(EventMouseButton, data, nullptr);
        return true;
    }
    bool result = false;
    bool releaseNow = false;
    if (button->action == MouseActionDown) {
        if (leftButtonOnly_ && button->button != MouseButtonLeft) return false;
        const std::shared_ptr<const bool> alive = aliveFlag();
        releaseNow = press(data);
        if (!*alive) return true;
        result = true;
    }
    // release stands left of the || so that it runs even when the press has already set result.
    // Its listeners may delete the control, so only the local result is used afterwards.
    if (button->action == MouseActionUp || releaseNow) result = release(EventMouseButton, data) || result;
    return result;
}

// True when the release must follow at once.
bool Switch::press(void* data) {
    armed_ = true;
    // These cases need the matching release, so the mouse has to be held even when the pointer
    // leaves the switch. ModeRepeat joins them below.
    bool grab = mode_ == ModePressAndRelease || mode_ == ModeRelease || pressedFrames_;
    if (mode_ == ModeRepeat) {
        // A negative delay becomes 0 here; converted to unsigned directly, it would turn into a
        // huge countdown.
        repeatCountdown_ = static_cast<uint32_t>(std::max(repeatDelay_, 0));
        startTimer(0, repeatPeriod_);
        grab = true;
    }
    // The value flips before the report, so listeners get the new one. With pressed frames,
    // ModeRelease leaves the flip to release.
    if (toggles_ && !(pressedFrames_ && mode_ == ModeRelease)) value_ = value_ == 0 ? 1 : 0;
    if (grab && !hasFocus()) {
        if (pressedFrames_) ++pressCount_;
        setFocus();
    }
    // ModeRelease stays silent here and reports from release only.
    if (mode_ != ModeRelease) {
        const std::shared_ptr<const bool> alive = aliveFlag();
        notify(EventMouseButton, data, nullptr);
        if (!*alive) return false;
    }
    // Checked after the report because a listener may also have taken the focus away. If the press
    // has already ended by then, the extra release finds armed_ false and does nothing.
    const bool releaseNow = grab && !hasFocus() && releaseOnFailedGrab();
    invalidate(0);
    return releaseNow;
}

bool Switch::release(int32_t eventId, void* data) {
    if (!armed_) return false;
    // Cleared before the focus is given up, so a release arriving from within that call returns at
    // once instead of flipping the value twice.
    armed_ = false;
    if (hasFocus()) killFormFocus();
    if (pressedFrames_) {
        // With pressed frames and value 0, ModePressAndRelease goes to 1 on the press and back to
        // 0 here, while ModeRelease goes from 0 to 1 only here. ModePress keeps the value set by
        // the press.
        if (toggles_ && mode_ != ModePress) value_ = value_ == 0 ? 1 : 0;
        if (pressCount_ > 0) --pressCount_;
    }
    // A repeating switch stops its timer and reports nothing on release. In the other modes null
    // data suppresses the report, and with it the opening of the link.
    if (mode_ == ModeRepeat) {
        stopTimer(0);
    } else if (mode_ != ModePress && data) {
        const std::shared_ptr<const bool> alive = aliveFlag();
        bool handled = false;
        notify(eventId, data, &handled);
        if (!*alive) return true;
        if (mode_ == ModeLink && !handled) openLinkOrComplain();
    }
    invalidate(0);
    return true;
}

// The record lives on the stack, so listeners may use it only during the call. Afterwards only the
// caller's variable is written, never a member, as the control may be gone.
void Switch::notify(int32_t cause, const void* data, bool* handled) {
    const ControlEventData record{cause, data, value_};
    const bool answer = notifyListeners(NotifyActivated, &record, false);
    if (handled) *handled = answer;
}

void Switch::openLinkOrComplain() {
    Application* application = Application::instance();
    const bool opened = application ? application->openDocument(link_.c_str()) : openLink(link_.c_str());
    if (!opened) showMessageBox(browserProblem, MessageBoxOk, MessageBoxResultOk);
}

// An override that returns false leaves the switch armed until a button release, a lost capture or
// disabling ends the press.
bool Switch::releaseOnFailedGrab() {
    return true;
}

bool Switch::isTransparent() const {
    return box_.isTransparent();
}

void Switch::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (!enabled) {
        // A disabled control hears no more mouse events: the form drops its hover and its grab without
        // telling it, so a press under way ends here (without a report) and the hover frames go.
        release(0, nullptr);
        hoverCount_ = 0;
    }
    invalidate(0);
}

void Switch::setForm(Form* form) {
    // The box leaves the old form before the base changes it, and joins the new one before
    // relayout, which needs the picture object to measure and count frames.
    if (attached_) detachTextBox(box_);
    Control::setForm(form);
    attachTextBox(box_);
    attached_ = true;
    relayout();
}

void Switch::clearForm() {
    if (attached_) detachTextBox(box_);
    attached_ = false;
    // The form no longer routes the release, the leave or the timer of what was going on.
    armed_ = false;
    pressCount_ = 0;
    hoverCount_ = 0;
    stateCount_ = 1;
    Control::clearForm();
}

// Gives 0 without a picture object and at least 1 with one; callers treat both as a single frame.
int32_t Switch::pictureFrames() const {
    const Picture* picture = box_.picture().object();
    return picture ? std::max(picture->frameCount(), 1) : 0;
}

// With 2 states and all flags set, 7 frames are laid out as normal 0 and 1, pressed 2 and 3, hover
// 4 and 5, disabled 6. Value 1 while hovered gives min(1 + 4, 5) = 5. Disabled wins over pressed,
// and pressed over hover; a value beyond the states shows the last frame of its set. The sums are
// 64-bit so that a large value cannot overflow.
int32_t Switch::frameShown() const {
    const int64_t frames = pictureFrames();
    if (frames <= 1) return 0;
    if (!isEnabled() && disabledFrame_) return static_cast<int32_t>(frames - 1);
    // A count of 0 or a negative value would pick a frame before the picture's first.
    const int64_t states = std::max(stateCount_, 1);
    const int64_t value = std::max(value_, 0);
    int64_t frame = std::min(value, states - 1);
    if (pressCount_ > 0 && pressedFrames_)
        frame = std::min(value + states, 2 * states - 1);
    else if (hoverCount_ > 0 && hoverFrames_)
        frame = pressedFrames_ ? std::min(value + 2 * states, 3 * states - 1)
                               : std::min(value + states, 2 * states - 1);
    return static_cast<int32_t>(std::min(frame, frames - 1));
}

void Switch::paint(Picture& picture) {
    const bool pressed = pressCount_ > 0;
    if (pressed) {
        // Raising the left and top margins while lowering the right and bottom ones moves the
        // caption without resizing its area. The margins belong to the box, so the same amounts
        // must be taken back after drawing.
        box_.setLeftMargin(box_.leftMargin() + pressedOffsetX);
        box_.setTopMargin(box_.topMargin() + pressedOffsetY);
        box_.setRightMargin(box_.rightMargin() - pressedOffsetX);
        box_.setBottomMargin(box_.bottomMargin() - pressedOffsetY);
    }
    box_.draw(picture, bounds(), frameShown(), bounds(), nullptr, false);
    if (pressed) {
        box_.setLeftMargin(box_.leftMargin() - pressedOffsetX);
        box_.setTopMargin(box_.topMargin() - pressedOffsetY);
        box_.setRightMargin(box_.rightMargin() + pressedOffsetX);
        box_.setBottomMargin(box_.bottomMargin() + pressedOffsetY);
    }
}

void Switch::setValue(int32_t value) {
    if (value == value_) return;
    value_ = value;
    invalidate(0);
}

void Switch::setChecked(int32_t value) {
    setValue(value);
}

void Switch::setText(const char* text) {
    if (!box_.setText(text)) return;
    relayout();
    invalidate(0);
}

void Switch::setFont(int32_t styleId) {
    if (styleId == box_.style().id()) return;
    setTextStyle(box_, styleId);
    relayout();
    invalidate(0);
}

void Switch::setBackgroundKind(int32_t kind) {
    const bool wasTransparent = isTransparent();
    if (!box_.setKind(kind)) return;
    relayout();
    invalidate(0);
    // The redraw above covers only the switch; a change of transparency also asks the form to
    // redraw, if there is one.
    if (form() && wasTransparent != isTransparent()) form()->requestRedraw();
}

void Switch::setBackgroundPicture(int32_t pictureId) {
    if (pictureId == box_.picture().id()) return;
    const bool wasTransparent = isTransparent();
    Control::setBackgroundPicture(box_, pictureId);
    relayout();
    invalidate(0);
    if (form() && wasTransparent != isTransparent()) form()->requestRedraw();
}

void Switch::setBackgroundColour(uint32_t colour) {
    const bool wasTransparent = isTransparent();
    if (!box_.setColour(colour)) return;
    relayout();
    invalidate(0);
    if (form() && wasTransparent != isTransparent()) form()->requestRedraw();
}

// Shares its count with mouse presses, so each call with true needs one with false. The caption
// shifts even without pressed frames.
void Switch::setPressed(bool pressed) {
    if (pressed)
        ++pressCount_;
    else if (pressCount_ > 0)
        --pressCount_;
    invalidate(0);
}

void Switch::setHoverFrames(bool on) {
    hoverFrames_ = on;
    countStates();
}

void Switch::setPressedFrames(bool on) {
    pressedFrames_ = on;
    countStates();
}

void Switch::setDisabledFrame(bool on) {
    disabledFrame_ = on;
    countStates();
}

void Switch::relayout() {
    // Only a loaded picture can change the size; otherwise the bounds stay as they are.
    if (box_.picture().object()) {
        Rect rect = bounds();
        box_.fitRect(rect);
        setBounds(rect);
    }
    countStates();
}

void Switch::countStates() {
    const int32_t frames = pictureFrames();
    if (frames <= 1) {
        stateCount_ = 1;
        return;
    }
    // With 7 frames, both flags and a disabled frame this gives (7 - 1) / 3 = 2 states. The
    // division drops any remainder, so 8 frames give 2 as well.
    const int32_t sets = 1 + (pressedFrames_ ? 1 : 0) + (hoverFrames_ ? 1 : 0);
    // Too few frames for the sets the flags promise still leave one state.
    stateCount_ = std::max((frames - (disabledFrame_ ? 1 : 0)) / sets, 1);
}

bool Switch::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (!stream.isGood()) return false;
    if (version < 5 || version > recordVersion) return false;
    const bool wasTransparent = isTransparent();
    const bool good = version < 9 ? readOldLayout(stream, version) : readLayout(stream, version);
    // Attached, the switch gives back the picture and style of the old record and shows the new ones.
    if (attached_) {
        detachTextBox(box_);
        attachTextBox(box_);
        relayout();
        invalidate(0);
        if (wasTransparent != isTransparent() && form()) form()->requestRedraw();
    }
    return good;
}

bool Switch::readLayout(BinaryStream& stream, int32_t version) {
    box_.read(stream);
    value_ = stream.readInt32();
    toggles_ = stream.readUInt8() != 0;
    hoverFrames_ = stream.readUInt8() != 0;
    pressedFrames_ = stream.readUInt8() != 0;
    disabledFrame_ = stream.readUInt8() != 0;
    leftButtonOnly_ = stream.readUInt8() != 0;
    mode_ = stream.readInt32();
    repeatPeriod_ = stream.readInt32();
    repeatDelay_ = stream.readInt32();
    doubleClickAsPress_ = stream.readUInt8() != 0;
    // A version 9 record leaves the link as it was.
    if (version == 10) link_ = stream.readString();
    return stream.isGood();
}

bool Switch::readOldLayout(BinaryStream& stream, int32_t version) {
    const bool wide = version <= 6; // flags stored as int32
    if (version == 5) stream.readInt32();
    value_ = stream.readInt32();
    const int32_t pictureId = stream.readInt32();
    // Reads one flag at the width of the record's version. Fields carry no tags, so the reads and
    // skips around it must keep their exact order.
    const auto flag = [&] { return (wide ? stream.readInt32() : stream.readUInt8()) != 0; };
    if (version == 7) {
        for (int i = 0; i < 3; ++i)
            stream.readInt32();
        stream.readUInt8();
    }
    if (wide)
        for (int i = 0; i < 4; ++i)
            stream.readInt32();
    toggles_ = flag();
    hoverFrames_ = flag();
    pressedFrames_ = flag();
    disabledFrame_ = flag();
    if (version == 7) stream.readUInt8();
    if (wide) stream.readInt32();
    leftButtonOnly_ = flag();
    mode_ = stream.readInt32();
    repeatPeriod_ = stream.readInt32();
    repeatDelay_ = stream.readInt32();
    if (!wide) doubleClickAsPress_ = stream.readUInt8() != 0;
    box_.setKind(Background::KindFrame);
    box_.picture().setId(pictureId, nullptr, false);
    return stream.isGood();
}

// The order must match readLayout field by field; a changed layout needs a new version number and
// a branch for it when reading.
bool Switch::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(recordVersion);
    box_.write(stream);
    stream.writeInt32(value_);
    stream.writeBool(toggles_);
    stream.writeBool(hoverFrames_);
    stream.writeBool(pressedFrames_);
    stream.writeBool(disabledFrame_);
    stream.writeBool(leftButtonOnly_);
    stream.writeInt32(mode_);
    stream.writeInt32(repeatPeriod_);
    stream.writeInt32(repeatDelay_);
    stream.writeBool(doubleClickAsPress_);
    stream.writeString(link_);
    return stream.isGood();
}

// Both names lead to the same factory, so forms that name the control either way get the same
// class.
void registerSwitchKind() {
    registerControlKind(Switch::name, Switch::create);
    registerControlKind(Switch::oldName, Switch::create);
}
