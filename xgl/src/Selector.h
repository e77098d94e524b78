#pragma once
// The toolkit's knob and fader ("Selector", old name "selector.dll"). It holds a position from 0 to 1 that
// maps to a value between a minimum and a maximum on a grid of steps, and draws itself from pictures: a
// knob picture whose frame shows the position (frameMode), or a handle picture that slides along a track
// drawn by a Background. The user drags it (relatively, by jumping to the pointer, or by turning it around
// its centre), turns the wheel over it, presses keys while it has the keyboard focus, and resets it with a
// gesture chosen by resetMode. Every change is reported as NotifyActivated with a SelectorEventData.
//
// Record (after the common control part; little-endian), version 12 written:
//   int32 12, int32 1 (ignored), int32 knob picture id, Background record, float32 minimum, maximum,
//   uint32 steps, uint8 frameMode, vertical, keySteps, disabledFrame, int32 dragMode, float32 dragScale,
//   int32 trackInset, uint32 centreOffsetX, centreOffsetY, uint8 freeRotation, float32 fineFactor,
//   float32 defaultValue, int32 resetMode
//   11: ends after freeRotation; 10: 11 without the Background
// Older records (versions 7 to 9) and any other version make read fail.
//
// Degenerate records stay safe: steps 0 count as 1, an empty range puts the position at 0, and a control too
// small for its drag rule does not move. GUI thread only; the form owns the selector.

#include "xgl/src/Background.h"
#include "xgl/src/Control.h"
#include "xgl/src/ResourceHandles.h"

#include <cstdint>

// The record of the selector's NotifyActivated: the cause (1000 button, 1001 move, 1002 wheel, 1100 key)
// with its record, the grid index of the position and the value.
struct SelectorEventData {
    int32_t sourceEvent = 0;
    const void* sourceData = nullptr;
    int32_t stepIndex = 0;
    float value = 0.0f;
};

class Selector : public Control {
public:
    static constexpr const char* kind = "Selector";
    static constexpr const char* oldKind = "selector.dll";
    static constexpr int32_t recordVersion = 12;
    static const char* name() { return kind; }
    static const char* oldName() { return oldKind; }
    static Control* create() { return new Selector; }

    enum DragMode : int32_t { DragRelative = 0, DragAbsolute = 1, DragRotary = 2 };
    // Which gesture restores the value: a left double-click to 0 (when the range holds 0), none, a left
    // double-click to defaultValue, any button event with Ctrl held, a right press or double-click.
    enum ResetMode : int32_t {
        ResetDoubleClickZero = 0,
        ResetNone = 1,
        ResetDoubleClick = 2,
        ResetCtrlClick = 3,
        ResetRightClick = 4,
    };

    Selector();

    bool handleEvent(int32_t id, void* data) override;
    bool isTransparent() const override;
    // The background where it is opaque, and the knob or the handle where its picture is opaque.
    bool getOpaqueRegion(Region& out) override;
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;

    // The value on the grid: minimum + range x trunc(position x steps + 0.5) / steps.
    float value() const;
    int32_t stepIndex() const;
    // The position of value within the range, kept within 0..1; redraws when it moved by more than 0.0001.
    void setValue(float value);
    // index / steps, within 0..1, by the same rule.
    void setStep(int32_t index);
    // Each keeps defaultValue inside the range.
    void setMinimum(float minimum);
    void setMaximum(float maximum);
    // Gives the old knob picture back, takes the new one and fits the control to it.
    void setKnobPicture(int32_t id);

    // Plain settings (forms set them through the record).
    void setSteps(uint32_t steps);
    void setFrameMode(bool on) { frameMode_ = on; }
    void setVertical(bool on) { vertical_ = on; }
    void setKeySteps(bool on) { keySteps_ = on; }
    void setDisabledFrame(bool on) { disabledFrame_ = on; }
    void setDragMode(int32_t mode) { dragMode_ = mode; }
    void setDragScale(float scale) { dragScale_ = scale; }
    void setTrackInset(int32_t inset) { trackInset_ = inset; }
    void setCentreOffset(uint32_t x, uint32_t y) {
        centreOffsetX_ = x;
        centreOffsetY_ = y;
    }
    void setFreeRotation(bool on) { freeRotation_ = on; }
    void setFineFactor(float factor) { fineFactor_ = factor; }
    void setDefaultValue(float value);
    void setResetMode(int32_t mode) { resetMode_ = mode; }

    float position() const { return position_; }
    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    uint32_t steps() const { return steps_; }
    bool frameMode() const { return frameMode_; }
    bool isVertical() const { return vertical_; }
    bool keySteps() const { return keySteps_; }
    bool hasDisabledFrame() const { return disabledFrame_; }
    int32_t dragMode() const { return dragMode_; }
    float dragScale() const { return dragScale_; }
    int32_t trackInset() const { return trackInset_; }
    uint32_t centreOffsetX() const { return centreOffsetX_; }
    uint32_t centreOffsetY() const { return centreOffsetY_; }
    bool freeRotation() const { return freeRotation_; }
    float fineFactor() const { return fineFactor_; }
    float defaultValue() const { return defaultValue_; }
    int32_t resetMode() const { return resetMode_; }
    int32_t knobPictureId() const { return knob_.id(); }
    Background& background() { return background_; }
    const Background& background() const { return background_; }
    // Where paint draws the knob or the handle now (empty without a knob picture).
    Rect knobRect() const;
    // The knob frame paint shows now.
    int32_t knobFrame() const;

private:
    bool handleButton(void* data);
    bool handleMove(void* data);
    bool handleWheel(void* data);
    bool handleKey(void* data, bool base);
    // True when the gesture of resetMode applied.
    bool resetGesture(const void* data);
    // The value the reset gestures and the keypad's 5 restore; false when this mode restores nothing.
    bool resetValue(float& value) const;
    float pointerPosition(int32_t x, int32_t y, int32_t modifiers);
    float rotaryPosition(int32_t x, int32_t y) const;
    // Stores the position when it differs by more than 0.0001 from the old one; true then.
    bool storePosition(float position);
    void notify(int32_t cause, const void* data);
    void fitToKnob();
    uint32_t gridSteps() const;
    float clampToRange(float value) const;
    bool backgroundCover(Rect& out) const;
    bool knobIsOpaque() const;

    Background background_;
    PictureHandle knob_;
    float position_ = 0.0f;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    uint32_t steps_ = 1;
    bool frameMode_ = false;
    bool vertical_ = true;
    bool keySteps_ = false;
    bool disabledFrame_ = false;
    int32_t dragMode_ = DragRelative;
    float dragScale_ = 1.0f;
    int32_t trackInset_ = 8;
    uint32_t centreOffsetX_ = 2;
    uint32_t centreOffsetY_ = 2;
    bool freeRotation_ = false;
    float fineFactor_ = 0.2f;
    float defaultValue_ = 0.0f;
    int32_t resetMode_ = ResetDoubleClickZero;
    // Relative dragging: the pointer coordinate and the position at the reference.
    int32_t referenceCoordinate_ = 0;
    float referencePosition_ = 0.0f;
    bool attached_ = false;
};

void registerSelectorKind();
