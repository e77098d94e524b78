#pragma once
// One assignable command of the controller table: an engine control parameter or an application command for
// one target deck, the key and MIDI control the user bound to it, and the rules that turn a key or an
// incoming MIDI value into the command's new value. Plain value type; the table that holds it belongs to the
// GUI thread (see ControllerMapping).

#include <cstdint>
#include <string>

// Targets: which deck an entry works on.
enum ControllerTarget : int32_t {
    TargetDeckA = 0,
    TargetDeckB = 1,
    TargetFocusedDeck = 2,
    TargetOtherDeck = 3,
    TargetGlobal = 4,
};

// Steps: how a key or control drives the value.
enum ControllerStep : int32_t {
    StepValue = 0,
    StepIncrement = 1,
    StepDecrement = 2,
    StepCommand = 3,
};

// The low byte of `mode`: how incoming MIDI values become command values.
enum ControllerMode : int32_t {
    ModeAbsolute = 0,
    ModeRelative = 1,
    ModePickup = 2,
    ModeRelativeCentre = 3,
    ModeToggle = 4,
};
constexpr int32_t controllerModeInvert = 0x100;

// The key flags an entry can ask for (the framework's modifier bits).
constexpr int32_t controllerCtrl = 0x20000000;
constexpr int32_t controllerAlt = 0x40000000;

struct ControllerEntry {
    int32_t command = 0;
    int32_t target = TargetGlobal;
    int32_t group = 0; // section of the mapping page: 1 dialogs, 3 deck commands, 7 browser and lists
    int32_t step = StepValue;
    std::string name;
    int32_t maximum = 1;
    int32_t midiChannel = -1; // 0-15, -1 any
    int32_t midiControl = -1; // 0-127 control change, 256 + note, 512 pitch bend; -1 none
    int32_t mode = ModeAbsolute;
    uint8_t sensitivity = 128;
    uint8_t acceleration = 0;
    int32_t pickupValue = 0;
    int32_t pickupState = 0; // -1 waiting from below, 0 undecided, 1 waiting from above
    int32_t value = 0;
    int32_t tabLayer = 0; // 1: the key works only while Tab is held; 0: only while it is not
    int32_t modifiers = 0;
    int32_t key = -1; // framework key code
    int32_t toggle = 0;

    // Names the command and puts the value and every assignment back to its default.
    void set(int32_t command, int32_t target, int32_t step, int32_t group, const std::string& name,
             int32_t maximum);
    void setValue(int32_t newValue) { value = newValue; }

    bool hasCtrl() const { return (modifiers & controllerCtrl) != 0; }
    bool hasAlt() const { return (modifiers & controllerAlt) != 0; }
    void setCtrl(bool on);
    void setAlt(bool on);

    // A release matches on the key alone, so that a key let go after Ctrl or Tab changed still ends its
    // press; a press needs the key, the modifiers and the Tab layer.
    bool matchesKey(int32_t pressedKey, int32_t pressedModifiers, bool tabHeld, bool pressed) const;

    // The value a key event gives the command.
    int32_t keyValue(bool pressed, bool shift) const;

    // The value an incoming MIDI value (0..255) gives the command. Changes only the pick-up fields; the
    // caller applies the result and stores it in `value`.
    int32_t scaleIncoming(int32_t incoming, bool shift);

private:
    int32_t relativeResult(int32_t change) const;
    int32_t absoluteValue(int32_t scaled) const;
};
