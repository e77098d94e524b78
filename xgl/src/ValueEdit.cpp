/*
 * Keeps one number inside a range and turns mouse, key and text input into changes of it. Events
 * enter through handleEvent, and state_ decides whether a button, move or key drags, selects text,
 * types or steps. Each of these ways ends in setValue, which clamps, refreshes the text in box_
 * and, when asked, tells listeners. While text is edited, editor_ works on that same box_, so the
 * typed text replaces the shown number until commit reads it or cancel puts the saved text back.
 * Reports are sent last, after the state has been settled, because a listener may act on the field
 * at once.
 */
#include "xgl/src/ValueEdit.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/NumberText.h"
#include "xgl/src/RecordFloat.h"
#include "xgl/src/TextStyle.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace {

// Compared in handleStepKey after the key code has been masked with keyCodeMask.
enum Key : int32_t {
    KeyHome = 22,
    KeyEnd = 23,
    KeyPageUp = 24,
    KeyPageDown = 25,
    KeyUp = 129,
    KeyDown = 130,
    KeyNumpad5 = 149,
};

constexpr int32_t noteCount = 128;
// Channels run from 1 to 16; 0 stands for omni, so the channel range holds 17 values.
constexpr int32_t channelCount = 16;
// Shift slows a drag to this share.
constexpr double fineDrag = 0.2;

// Changes the letters a to z only and leaves other bytes alone, whatever the locale.
std::string upperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

ValueEdit::ValueEdit() {
    setFocusable(true);
    // The box shows the starting value from the beginning. During construction the virtual
    // formatValue is the one of this class, even when a derived class overrides it.
    showValue();
}

std::string ValueEdit::noteName(int32_t note) {
    static constexpr const char* classes[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                "F#", "G",  "G#", "A",  "A#", "B"};
    // Checked before the remainder is used as an index, which a negative note would make negative.
    // Note 60 gives class 0 and octave 60 / 12 - 2 = 3, so "C3"; 127 gives "G8".
    if (note < 0 || note >= noteCount) return "???";
    return std::string(classes[note % 12]) + std::to_string(note / 12 - 2);
}

const TextStyle* ValueEdit::style() const {
    return box_.style().object();
}

// ---- value ----------------------------------------------------------------------------------------------

void ValueEdit::formatValue(std::string& out, float value) const {
    const double truncated = std::trunc(double{value});
    switch (displayMode_) {
    case ValueInteger:
        // The truncated number is tested, so with blankZero_ 0.7 also shows as nothing. The float
        // mode below tests the value itself, where 0.7 is not blank.
        out = blankZero_ && truncated == 0.0 ? std::string() : formatNumber(format_, truncated);
        return;
    case ValueNote:
        out = noteName(truncated >= 0.0 && truncated < noteCount ? static_cast<int32_t>(truncated) : -1);
        return;
    case ValueChannel:
        if (truncated == 0.0)
            out = "omni";
        else if (truncated < channelCount + 1 && truncated > INT32_MIN)
            out = std::to_string(static_cast<int32_t>(truncated));
        else
            out = "???";
        return;
    default:
        out = blankZero_ && value == 0.0f ? std::string() : formatNumber(format_, value);
        return;
    }
}

void ValueEdit::showValue() {
    std::string shown;
    formatValue(shown, value_);
    // Repaints only when setTextString returns true, so a drag within one shown number costs no
    // drawing.
    if (box_.setTextString(shown)) invalidate(0);
}

// The single way into value_. The bounds are sorted first because std::clamp needs them in order,
// so a range given as 10 to 0 works like 0 to 10. A NaN, which clamping would let through, becomes
// minimum_.
void ValueEdit::setValue(float value, bool notify, int32_t cause, const void* data, bool complete) {
    const float low = std::min(minimum_, maximum_);
    const float high = std::max(minimum_, maximum_);
    value_ = std::isnan(value) ? minimum_ : std::clamp(value, low, high);
    showValue();
    if (!notify) return;
    // Listeners get the truncated number, but value_ keeps its fraction: an integer field dragged
    // in steps of 0.2 would otherwise never leave its number. A value of 3.8 is reported as 3.
    const float reported = displayMode_ == ValueFloat ? value_ : std::trunc(value_);
    const ValueEditEventData record{cause, data, reported, static_cast<uint8_t>(complete ? 1 : 0)};
    // A listener may delete the field here, so the functions that ask for a report touch no member
    // after setValue returns.
    notifyListeners(NotifyActivated, &record, false);
}

// The note and channel modes replace the range, and that range stays when another mode follows.
// The value is clamped and shown again without a report.
void ValueEdit::setDisplayMode(int32_t mode) {
    displayMode_ = mode;
    if (mode == ValueNote) {
        minimum_ = 0.0f;
        maximum_ = noteCount - 1;
    } else if (mode == ValueChannel) {
        minimum_ = 0.0f;
        maximum_ = channelCount;
    }
    setValue(value_);
}

void ValueEdit::setRange(float minimum, float maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    setValue(value_);
}

void ValueEdit::setFormat(const std::string& format) {
    format_ = isNumberFormat(format) ? format : std::string(defaultFormat);
    showValue();
}

void ValueEdit::setBlankZero(bool on) {
    blankZero_ = on;
    showValue();
}

// ---- events ---------------------------------------------------------------------------------------------

bool ValueEdit::handleEvent(int32_t id, void* data) {
    if (id == NotifyActivated) {
        // The form lost the mouse: a drag ends there, complete.
        if (hasFocus()) killFormFocus();
        // No event record belongs to this ending, so the cause is 0.
        if (state_ == Dragging) finishDrag(0, nullptr);
        return true;
    }
    // Control::handleEvent may run listeners that delete the field; the copied flag can still be
    // read then, the members cannot.
    const std::shared_ptr<const bool> alive = aliveFlag();
    const bool base = Control::handleEvent(id, data);
    if (!*alive) return true;
    if (id == EventTimer) {
        // The timer runs as long as the field has a form; outside an edit its ticks change
        // nothing.
        if (state_ == Editing || state_ == Selecting) {
            editor_.caretShown = !editor_.caretShown;
            invalidate(0);
        }
        return true;
    }
    if (!data) return base;
    switch (id) {
    case EventMouseButton:
        return handleButton(data) || base;
    case EventMouseMove:
        return handleMove(data) || base;
    case EventKeyDown:
    case EventChar:
        // During an edit the keys belong to the text, so the stepping keys work only in the other
        // states. Characters are of use only to an edit.
        if (state_ == Editing || state_ == Selecting) return handleEditKey(id, data) || base;
        return (id == EventKeyDown && handleStepKey(data)) || base;
    default:
        return base;
    }
}

// Takes the area's left edge and the text offset, which depends on the first visible character,
// away from x, so that editor_ gets a position within the text.
int32_t ValueEdit::pointerPosition(int32_t x) const {
    const Rect area = editArea(bounds(), box_);
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    editTextOffset(box_, area, editor_.firstVisible, offsetX, offsetY);
    return editor_.positionAt(style(), clamp32(int64_t{x} - area.left - offsetX));
}

bool ValueEdit::handleButton(void* data) {
    const auto* button = static_cast<const MouseButtonEventData*>(data);
    const bool left = button->button == MouseButtonLeft;
    const bool down = button->action == MouseActionDown;
    const bool doubleClick = left && button->action == MouseActionDoubleClick;
    switch (state_) {
    case Idle:
        // Dragging goes before the other two ways: with a drag mode set, clickEdits_ has no effect
        // and typing starts with a double click. A press of whichever button begins the drag.
        if (dragMode_ != DragNone) {
            if (doubleClick) {
                startEditing(true);
                return true;
            }
            if (!down) return false;
            state_ = Dragging;
            setFocus();
            // Moves are measured from here, each one from the point of the move before.
            referenceX_ = button->x;
            referenceY_ = button->y;
            dragShift_ = false;
            return true;
        }
        if (clickEdits_) {
            if (!left || !down) return false;
            savedText_ = box_.text();
            startSelecting(button->x);
            return true;
        }
        // Returns to zero only when zero lies strictly inside the range: -1 to 1 allows it, 0 to
        // 127 does not.
        if (doubleClick && minimum_ < 0.0f && 0.0f < maximum_) {
            setValue(0.0f, true, EventMouseButton, data, true);
            return true;
        }
        return false;
    case Editing:
        if (doubleClick) {
            editor_.selectAll();
            invalidate(0);
            return true;
        }
        if (left && down) {
            startSelecting(button->x);
            return true;
        }
        return false;
    case Selecting:
        if (doubleClick) {
            editor_.selectAll();
            if (hasFocus()) killFormFocus();
            startEditing(false);
            return true;
        }
        // Letting go turns selecting into editing. The selection ends at the caret, and
        // startEditing(false) keeps it where true would select the whole text.
        if (left && button->action == MouseActionUp) {
            editor_.selectionEnd = editor_.caret;
            if (hasFocus()) killFormFocus();
            startEditing(false);
            return true;
        }
        return false;
    case Dragging:
        if (button->action != MouseActionUp) return false;
        finishDrag(EventMouseButton, data);
        return true;
    default:
        return false;
    }
}

// Takes the text as it stands at this moment for cancel, then asks for the keyboard. The caret
// starts visible and does not wait for the next tick.
void ValueEdit::startEditing(bool selectAll) {
    savedText_ = box_.text();
    if (selectAll) editor_.selectAll();
    state_ = Editing;
    editor_.caretShown = true;
    grabKeyboard(true);
    invalidate(0);
}

void ValueEdit::startSelecting(int32_t x) {
    // The pressed point becomes the caret with nothing selected; anchorFollows sets the anchor on
    // the first move.
    editor_.caret = pointerPosition(x);
    editor_.clearSelection();
    editor_.caretShown = true;
    state_ = Selecting;
    setFocus();
    invalidate(0);
}

void ValueEdit::finishDrag(int32_t cause, const void* data) {
    // Idle before the focus is given up: should that bring NotifyActivated back into handleEvent,
    // it finds no drag to finish a second time.
    state_ = Idle;
    if (hasFocus()) killFormFocus();
    // The value is unchanged by this; the call serves to report the drag as complete.
    setValue(value_, true, cause, data, true);
}

bool ValueEdit::handleMove(void* data) {
    const auto* move = static_cast<const MouseMoveEventData*>(data);
    if (state_ == Selecting) {
        if (anchorFollows(move->x)) invalidate(0);
        return true;
    }
    if (state_ != Dragging) return false;
    const bool shift = (move->modifiers & KeyShift) != 0;
    if (shift != dragShift_) {
        // Pressing or letting go of Shift starts from here, so that the value does not jump.
        referenceX_ = move->x;
        referenceY_ = move->y;
        dragShift_ = shift;
        return true;
    }
    const double step = double{sensitivity_} * (shift ? fineDrag : 1.0);
    // Screen y grows downwards, so moving up gives a negative number, and subtracting it raises
    // the value. Ten pixels up at sensitivity 0.2 add 2, with Shift held 0.4. Sideways movement
    // has no effect.
    const double moved = static_cast<double>(int64_t{move->y} - referenceY_) * step;
    referenceX_ = move->x;
    referenceY_ = move->y;
    if (moved == 0.0) return true;
    double next = double{value_} - moved;
    if (dragMode_ == DragLogarithmic && minimum_ > 0.0f && maximum_ > 0.0f) {
        // Decades per pixel; a range that reaches 0 or below has no logarithm and drags linearly.
        const double low = std::log10(std::min(minimum_, maximum_));
        const double high = std::log10(std::max(minimum_, maximum_));
        // The same step counts as powers of ten here: from 1000, five pixels up at sensitivity 0.2
        // make one decade and give 10000. Clamping the logarithm keeps the power within the range.
        next = std::pow(10.0, std::clamp(std::log10(double{value_}) - moved, low, high));
    }
    // Reported as incomplete; finishDrag sends the closing report.
    setValue(static_cast<float>(next), true, EventMouseMove, data, false);
    return true;
}

bool ValueEdit::anchorFollows(int32_t x) {
    // A negative anchor means that nothing is selected yet, so the selection starts where the
    // caret stood before this move.
    if (editor_.anchor < 0) editor_.anchor = editor_.caret;
    const int32_t before = editor_.caret;
    editor_.caret = pointerPosition(x);
    editor_.selectionEnd = editor_.caret;
    return editor_.caret != before;
}

// Returns true for its own keys even when the value cannot move, so they count as used at the end
// of the range too.
bool ValueEdit::handleStepKey(void* data) {
    if (!keySteps_ || !isFocused()) return false;
    const auto* key = static_cast<const KeyDownEventData*>(data);
    double small = 1.0;
    double big = 10.0;
    // The float mode takes its steps from the drag sensitivity: 0.2 gives 1 and 10. Integers and
    // channels step by 1 and 10, notes by a semitone and an octave of 12.
    if (displayMode_ == ValueFloat) {
        small = 5.0 * sensitivity_;
        big = 10.0 * small;
    } else if (displayMode_ == ValueNote) {
        big = 12.0;
    }
    double next = value_;
    switch (key->keyCode & keyCodeMask) {
    case KeyUp:
        next += small;
        break;
    case KeyDown:
        next -= small;
        break;
    case KeyPageUp:
        next += big;
        break;
    case KeyPageDown:
        next -= big;
        break;
    case KeyHome:
        // Takes minimum_ and maximum_ as they were set, so in a reversed range this key leads to
        // the smaller number.
        next = maximum_;
        break;
    case KeyEnd:
        next = minimum_;
        break;
    case KeyNumpad5:
        if (minimum_ < 0.0f && 0.0f < maximum_) next = 0.0;
        break;
    default:
        return false;
    }
    const float low = std::min(minimum_, maximum_);
    const float high = std::max(minimum_, maximum_);
    // Clamped here as well, so that a key at the limit sends no report: a note at 127 goes to 128,
    // comes back as 127 and equals value_.
    const float clamped = std::clamp(static_cast<float>(next), low, high);
    if (clamped != value_) setValue(clamped, true, EventKeyDown, data, true);
    return true;
}

bool ValueEdit::handleEditKey(int32_t id, void* data) {
    // editor_ changes the text and says what the key meant; only Commit and Cancel end the edit. A
    // key it does not handle leaves the answer to the result of Control::handleEvent.
    LineEditor::KeyResult result = LineEditor::KeyResult::NotHandled;
    if (id == EventChar)
        result = editor_.character(static_cast<const CharEventData*>(data)->character, state_ == Editing);
    else
        result = editor_.keyDown(static_cast<const KeyDownEventData*>(data)->keyCode,
                                 static_cast<const KeyDownEventData*>(data)->firstPress);
    switch (result) {
    case LineEditor::KeyResult::Commit:
        commit(id, data);
        return true;
    case LineEditor::KeyResult::Cancel:
        cancel();
        return true;
    case LineEditor::KeyResult::Handled:
        invalidate(0);
        return true;
    default:
        return false;
    }
}

bool ValueEdit::readTyped(double& value) const {
    // Names match in either case: "c#3" becomes "C#3" and is found at note 61. Text that is no
    // name is still tried as a number, so "61" works as well.
    const std::string upper = upperCase(box_.text());
    if (displayMode_ == ValueNote) {
        for (int32_t note = 0; note < noteCount; ++note) {
            if (upper == noteName(note)) {
                value = note;
                return true;
            }
        }
    }
    if (displayMode_ == ValueChannel && upper == "OMNI") {
        value = 0.0;
        return true;
    }
    return parseNumber(box_.text(), value);
}

void ValueEdit::leaveEditing() {
    // Idle first, because giving up the keyboard or the focus may call focusLost, which would
    // otherwise commit again.
    state_ = Idle;
    editor_.reset(0);
    grabKeyboard(false);
    if (hasFocus()) killFormFocus();
    invalidate(0);
}

void ValueEdit::commit(int32_t cause, const void* data) {
    double typed = 0.0;
    // The text is read before the edit is closed, and the value set afterwards, so that listeners
    // find the field idle. A typed 200 in a range of 0 to 127 becomes 127. Unreadable text brings
    // the old value back and reports nothing.
    const bool readable = readTyped(typed);
    leaveEditing();
    if (readable)
        setValue(static_cast<float>(typed), true, cause, data, true);
    else
        showValue();
}

// value_ was not touched while typing, so restoring the text is enough and nothing is reported.
void ValueEdit::cancel() {
    box_.setTextString(savedText_);
    leaveEditing();
    editor_.caret = -1;
}

void ValueEdit::focusLost() {
    if (state_ == Editing || state_ == Selecting) commit(0, nullptr);
}

// ---- resources and drawing ------------------------------------------------------------------------------

bool ValueEdit::isTransparent() const {
    return box_.isTransparent();
}

void ValueEdit::setForm(Form* form) {
    // The box is detached before the base class takes the new form and attached again under that
    // form. attached_ and blinking_ let setForm run repeatedly without a second attachment or
    // timer.
    if (attached_) detachTextBox(box_);
    Control::setForm(form);
    attachTextBox(box_);
    attached_ = true;
    if (!blinking_ && form) {
        startTimer(0, blinkPeriod);
        blinking_ = true;
    }
}

void ValueEdit::clearForm() {
    // A field leaving its form mid-edit gives the keyboard back and shows its value again.
    if (state_ == Editing || state_ == Selecting) {
        // The typed text is dropped, not committed, so no listener hears of a field on its way
        // out.
        grabKeyboard(false);
        editor_.reset(-1);
        state_ = Idle;
        showValue();
    }
    state_ = Idle;
    // The timer and the box are released before Control::clearForm; clearing both flags lets a
    // later setForm start them again.
    if (blinking_) stopTimer(0);
    blinking_ = false;
    if (attached_) detachTextBox(box_);
    attached_ = false;
    Control::clearForm();
}

void ValueEdit::paint(Picture& picture) {
    if (state_ != Editing && state_ != Selecting) {
        box_.draw(picture, bounds(), 0, bounds(), nullptr, false);
        return;
    }
    box_.draw(picture, bounds(), 0, bounds(), "", false);
    const Rect area = editArea(bounds(), box_);
    // An area turned inside out, as in a field smaller than its borders, has no room for text.
    if (area.right < area.left || area.bottom < area.top) return;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    editTextOffset(box_, area, editor_.firstVisible, offsetX, offsetY);
    editor_.keepCaretVisible(style(), area.width(), offsetX);
    // Keeping the caret in view may change firstVisible, so the offset is worked out a second time
    // before drawing.
    editTextOffset(box_, area, editor_.firstVisible, offsetX, offsetY);
    editor_.draw(picture, style(), area, offsetX, offsetY, editor_.caretShown);
}

// ---- record ---------------------------------------------------------------------------------------------

bool ValueEdit::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    // Checked before the box is read, since the layout of what follows depends on the version.
    if (version < 1 || version > recordVersion) return false;
    box_.read(stream);
    int32_t mode = ValueFloat;
    // Version 1 ends after the box, so range, format and the switches keep the values they already
    // have.
    if (version >= 2) {
        minimum_ = stream.readFloat();
        maximum_ = stream.readFloat();
        std::string format = stream.readString();
        format_ = isNumberFormat(format) ? std::move(format) : std::string(defaultFormat);
        clickEdits_ = stream.readUInt8() != 0;
        blankZero_ = stream.readUInt8() != 0;
        dragMode_ = stream.readUInt32();
        sensitivity_ = stream.readFloat();
        keySteps_ = stream.readUInt8() != 0;
    }
    if (version == 3) mode = stream.readInt32();
    if (!stream.isGood()) return false;
    // Applied last, once the stream has proved good: the note and channel modes put their own
    // range over the one just read, and the current value is clamped into the result.
    setDisplayMode(mode);
    return true;
}

// The order and widths must stay as read expects them. The value itself is not stored, only how
// the field behaves.
bool ValueEdit::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(recordVersion);
    box_.write(stream);
    writeFloat32(stream, minimum_);
    writeFloat32(stream, maximum_);
    stream.writeString(format_);
    stream.writeBool(clickEdits_);
    stream.writeBool(blankZero_);
    stream.writeUInt32(dragMode_);
    writeFloat32(stream, sensitivity_);
    stream.writeBool(keySteps_);
    stream.writeInt32(displayMode_);
    return stream.isGood();
}

// Makes the kind known by its name, with create as the function that builds a field.
void registerValueEditKind() {
    registerControlKind(ValueEdit::name, ValueEdit::create);
}
