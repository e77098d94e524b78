#pragma once
// The toolkit's numeric field ("ValueEdit"): a number kept within a minimum and a maximum and shown through
// one of four display modes (a printf-style number, an integer, a MIDI note name "C-2".."G8", a MIDI
// channel with "omni"). The user drags it up and down (linearly or on a logarithmic scale), steps it with
// keys while it has the keyboard focus, and types a new value in place, edited as in TextEdit. Every change
// is reported as NotifyActivated with a ValueEditEventData; a drag reports complete 0 on its moves and
// complete 1 when it ends.
//
// The format comes from the form record and is used only when it holds exactly one conversion of a double
// (isNumberFormat); anything else falls back to "%3.0f". Numbers are shown and read in the "C" locale. A
// logarithmic drag needs a positive range; below that the field drags linearly.
//
// Record (after the common control part; little-endian), version 3 written:
//   int32 3, TextBox record, float32 minimum, float32 maximum, format (int32 length + bytes), uint8
//   clickEdits, uint8 blankZero, uint32 dragMode, float32 sensitivity, uint8 keySteps, int32 displayMode
//   2: without displayMode; 1: the TextBox only
// Other versions make read fail. After a read the display mode is applied (the note and channel modes set
// their ranges) and the value is clamped, without a report. GUI thread only; the form owns the field.

#include "xgl/src/Control.h"
#include "xgl/src/LineEditor.h"
#include "xgl/src/TextBox.h"

#include <cstdint>
#include <string>

// The record of the field's NotifyActivated: the cause with its record, the value (truncated toward zero in
// the integer, note and channel modes) and whether the change is complete.
struct ValueEditEventData {
    int32_t sourceEvent = 0;
    const void* sourceData = nullptr;
    float value = 0.0f;
    uint8_t complete = 0;
};

class ValueEdit : public Control {
public:
    static constexpr const char* kind = "ValueEdit";
    static constexpr int32_t recordVersion = 3;
    static constexpr const char* defaultFormat = "%3.0f";
    static constexpr float defaultSensitivity = 0.2f;
    static constexpr int32_t blinkPeriod = 10;
    static const char* name() { return kind; }
    static Control* create() { return new ValueEdit; }

    enum DisplayMode : int32_t { ValueFloat = 0, ValueInteger = 1, ValueNote = 2, ValueChannel = 3 };
    enum DragMode : uint32_t { DragNone = 0, DragLinear = 1, DragLogarithmic = 2 };
    enum State : int32_t { Idle = 0, Editing = 1, Selecting = 2, Dragging = 3 };

    ValueEdit();

    bool handleEvent(int32_t id, void* data) override;
    bool isTransparent() const override;
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;
    // A text edit in progress is committed.
    void focusLost() override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;
    // The text the display mode shows for value.
    virtual void formatValue(std::string& out, float value) const;

    // Clamped into the range (a value that is not a number becomes the minimum), shown, and with notify
    // reported with that cause and completeness.
    void setValue(float value, bool notify = false, int32_t cause = 0, const void* data = nullptr,
                  bool complete = true);
    // The note mode sets the range 0..127, the channel mode 0..16; the value is clamped again.
    void setDisplayMode(int32_t mode);
    void setRange(float minimum, float maximum);
    // A format that isNumberFormat refuses becomes "%3.0f".
    void setFormat(const std::string& format);
    void setBlankZero(bool on);
    void setDragMode(uint32_t mode) { dragMode_ = mode; }
    void setSensitivity(float sensitivity) { sensitivity_ = sensitivity; }
    void setClickEdits(bool on) { clickEdits_ = on; }
    void setKeySteps(bool on) { keySteps_ = on; }

    float value() const { return value_; }
    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    const std::string& format() const { return format_; }
    int32_t displayMode() const { return displayMode_; }
    bool blankZero() const { return blankZero_; }
    uint32_t dragMode() const { return dragMode_; }
    float sensitivity() const { return sensitivity_; }
    bool clickEdits() const { return clickEdits_; }
    bool keySteps() const { return keySteps_; }
    int32_t state() const { return state_; }
    const std::string& text() const { return box_.text(); }
    const std::string& savedText() const { return savedText_; }
    const LineEditor& editor() const { return editor_; }
    TextBox& box() { return box_; }
    const TextBox& box() const { return box_; }

    // "C-2" for 0 up to "G8" for 127; "???" outside.
    static std::string noteName(int32_t note);

private:
    bool handleButton(void* data);
    bool handleMove(void* data);
    bool handleStepKey(void* data);
    bool handleEditKey(int32_t id, void* data);
    void startEditing(bool selectAll);
    void startSelecting(int32_t x);
    // The caret to the point while the mouse selects; true when it moved.
    bool anchorFollows(int32_t x);
    void finishDrag(int32_t cause, const void* data);
    // Reads the typed text; false when it says no value.
    bool readTyped(double& value) const;
    void commit(int32_t cause, const void* data);
    void cancel();
    void leaveEditing();
    void showValue();
    int32_t pointerPosition(int32_t x) const;
    const TextStyle* style() const;

    TextBox box_;
    LineEditor editor_{box_};
    float value_ = 0.0f;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    std::string format_ = defaultFormat;
    int32_t displayMode_ = ValueFloat;
    bool blankZero_ = false;
    uint32_t dragMode_ = DragLinear;
    float sensitivity_ = defaultSensitivity;
    bool clickEdits_ = false;
    bool keySteps_ = false;
    int32_t state_ = Idle;
    std::string savedText_;
    int32_t referenceX_ = 0;
    int32_t referenceY_ = 0;
    bool dragShift_ = false;
    bool blinking_ = false;
    bool attached_ = false;
};

void registerValueEditKind();
