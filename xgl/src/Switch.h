#pragma once
// The toolkit's button ("Switch", old name "switch.dll"): push buttons, check boxes, toggle buttons,
// auto-repeat arrows, areas that report every click, and link buttons. Its face is a TextBox whose picture
// background holds a set of frames: one normal frame per state value, then (when the switch has them) one
// pressed frame per value, one hover frame per value, and one disabled frame last. The frame shown follows
// the value and whether the switch is pressed, hovered or disabled.
//
// What the user does is reported as NotifyActivated with a ControlEventData {cause (1000 mouse button,
// 2 timer), the cause's record, value after the action}, to every listener. The mode decides when:
// ModePress on the press, ModePressAndRelease on both, ModeRepeat on the press and on every due tick of the
// form's timer 0 until the release, ModeAnyButton on every button event, ModeRelease on the release,
// ModeLink on both, and when no listener handled the release the link is handed to the desktop's opener.
// A press that needs the release (pressed frames, or the modes that report or repeat until it) takes the
// mouse through the form's focus control; the form's capture-lost event releases it without a report.
//
// Record (after the common control part; little-endian), version 10 written:
//   int32 10, TextBox record, int32 value, uint8 toggles, hoverFrames, pressedFrames, disabledFrame,
//   leftButtonOnly, int32 mode, repeatPeriod, repeatDelay, uint8 doubleClickAsPress, link (int32 length +
//   bytes)
//   9: as 10 without the link
//   8: int32 value, int32 picture id, uint8 toggles, hoverFrames, pressedFrames, disabledFrame,
//      leftButtonOnly, int32 mode, repeatPeriod, repeatDelay, uint8 doubleClickAsPress
//   7: int32 value, int32 picture id, three int32 and one uint8 skipped, uint8 toggles, hoverFrames,
//      pressedFrames, disabledFrame, one uint8 skipped, then leftButtonOnly onward as in 8
//   6: int32 value, int32 picture id, four int32 skipped, int32 toggles, hoverFrames, pressedFrames,
//      disabledFrame (non-zero: true), one int32 skipped, int32 leftButtonOnly, mode, repeatPeriod,
//      repeatDelay
//   5: one int32 skipped, then as 6
// Versions 5 to 8 carry no TextBox: the background shows the picture read at its natural size. Other versions
// make read fail. GUI thread only; the form owns the switch.

#include "xgl/src/Control.h"
#include "xgl/src/TextBox.h"

#include <cstdint>
#include <string>

class Switch : public Control {
public:
    static constexpr const char* kind = "Switch";
    static constexpr const char* oldKind = "switch.dll";
    static constexpr int32_t recordVersion = 10;
    static constexpr uint32_t defaultColour = 0xFFB0B0B0;
    static constexpr const char* browserProblem = "Problems while starting the Internet browser!";
    static const char* name() { return kind; }
    static const char* oldName() { return oldKind; }
    static Control* create() { return new Switch; }

    enum Mode : int32_t {
        ModePress = 0,
        ModePressAndRelease = 1,
        ModeRepeat = 2,
        ModeAnyButton = 3,
        ModeRelease = 4,
        ModeLink = 5,
    };

    Switch();

    bool handleEvent(int32_t id, void* data) override;
    bool isTransparent() const override;
    // Base behaviour, then a redraw: the disabled frame may show. Disabling ends a press and a hover.
    void setEnabled(bool enabled) override;
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;
    // A press that needed the mouse and could not become its form's focus control: true releases at once.
    virtual bool releaseOnFailedGrab();

    // Each redraws when the value changed; none notifies.
    void setValue(int32_t value);
    void setChecked(int32_t value);
    void setText(const char* text);
    void setFont(int32_t styleId);
    void setBackgroundKind(int32_t kind);
    void setBackgroundPicture(int32_t pictureId);
    void setBackgroundColour(uint32_t colour);
    // Shows the switch pressed (a dialog's keyboard shortcut): counts up, or down to 0.
    void setPressed(bool pressed);

    // Plain settings, read by the next press (forms set them through the record).
    void setToggles(bool on) { toggles_ = on; }
    void setHoverFrames(bool on);
    void setPressedFrames(bool on);
    void setDisabledFrame(bool on);
    void setLeftButtonOnly(bool on) { leftButtonOnly_ = on; }
    void setMode(int32_t mode) { mode_ = mode; }
    void setRepeatPeriod(int32_t ticks) { repeatPeriod_ = ticks; }
    void setRepeatDelay(int32_t ticks) { repeatDelay_ = ticks; }
    void setDoubleClickAsPress(bool on) { doubleClickAsPress_ = on; }
    void setLink(std::string link) { link_ = std::move(link); }

    int32_t value() const { return value_; }
    bool toggles() const { return toggles_; }
    bool hasHoverFrames() const { return hoverFrames_; }
    bool hasPressedFrames() const { return pressedFrames_; }
    bool hasDisabledFrame() const { return disabledFrame_; }
    bool leftButtonOnly() const { return leftButtonOnly_; }
    int32_t mode() const { return mode_; }
    int32_t repeatPeriod() const { return repeatPeriod_; }
    int32_t repeatDelay() const { return repeatDelay_; }
    bool doubleClickAsPress() const { return doubleClickAsPress_; }
    const std::string& link() const { return link_; }
    int32_t stateCount() const { return stateCount_; }
    uint32_t pressCount() const { return pressCount_; }
    uint32_t hoverCount() const { return hoverCount_; }
    bool isArmed() const { return armed_; }
    const std::string& text() const { return box_.text(); }
    // The frame of the background picture that paint shows now.
    int32_t frameShown() const;
    TextBox& box() { return box_; }
    const TextBox& box() const { return box_; }

private:
    bool handleMouse(int32_t id, void* data);
    bool press(void* data);
    // eventId 0 and data null: a release that reports nothing.
    bool release(int32_t eventId, void* data);
    void notify(int32_t cause, const void* data, bool* handled);
    void openLinkOrComplain();
    void relayout();
    void countStates();
    int32_t pictureFrames() const;
    bool readLayout(BinaryStream& stream, int32_t version);
    bool readOldLayout(BinaryStream& stream, int32_t version);

    TextBox box_;
    int32_t value_ = 0;
    bool toggles_ = true;
    bool hoverFrames_ = false;
    bool pressedFrames_ = false;
    bool disabledFrame_ = false;
    bool leftButtonOnly_ = false;
    int32_t mode_ = ModePress;
    int32_t repeatPeriod_ = 0;
    int32_t repeatDelay_ = 1;
    bool doubleClickAsPress_ = false;
    std::string link_;
    int32_t stateCount_ = 1;
    uint32_t pressCount_ = 0;
    uint32_t hoverCount_ = 0;
    uint32_t repeatCountdown_ = 0;
    bool armed_ = false;
    bool attached_ = false;
};

void registerSwitchKind();
