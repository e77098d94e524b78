#include "controller/ControllerEntry.h"

#include <algorithm>
#include <cmath>

namespace {

// The relative modes' gains: (sensitivity + 1) times these gives a step of one value per MIDI step at the
// default sensitivity (2/255 around the centre, 4/255 for signed offsets); the cubic term accelerates big
// moves.
constexpr float centreGain = 0.0078431377f;
constexpr float signedGain = 0.015686275f;
constexpr float cubicGain = 0.00039215686f;

int32_t relativeChange(float gain, uint8_t sensitivity, uint8_t acceleration, int32_t offset) {
    float o = static_cast<float>(offset);
    float scaled = static_cast<float>(sensitivity + 1) * gain * (o + acceleration * cubicGain * o * o * o);
    return static_cast<int32_t>(scaled); // truncation toward zero
}

} // namespace

void ControllerEntry::set(int32_t newCommand, int32_t newTarget, int32_t newStep, int32_t newGroup,
                          const std::string& newName, int32_t newMaximum) {
    command = newCommand;
    target = newTarget;
    step = newStep;
    group = newGroup;
    name = newName;
    maximum = newMaximum;
    value = 0;
    sensitivity = 128;
    midiControl = -1;
    mode = ModeAbsolute;
    acceleration = 0;
    key = -1;
    modifiers = 0;
    tabLayer = 0;
    toggle = 0;
}

void ControllerEntry::setCtrl(bool on) {
    modifiers = on ? (modifiers | controllerCtrl) : (modifiers & ~controllerCtrl);
}

void ControllerEntry::setAlt(bool on) {
    modifiers = on ? (modifiers | controllerAlt) : (modifiers & ~controllerAlt);
}

bool ControllerEntry::matchesKey(int32_t pressedKey, int32_t pressedModifiers, bool tabHeld,
                                 bool pressed) const {
    if (key != pressedKey) return false;
    if (!pressed) return true;
    return modifiers == pressedModifiers && tabLayer == (tabHeld ? 1 : 0);
}

int32_t ControllerEntry::keyValue(bool pressed, bool shift) const {
    int32_t pressValue = shift && maximum >= 2 ? maximum / 2 : maximum;
    if (toggle) {
        if (!pressed) return value;
        return value != 0 ? 0 : pressValue;
    }
    return pressed ? pressValue : 0;
}

// Moves the value by a relative change, within 0..maximum.
int32_t ControllerEntry::relativeResult(int32_t change) const {
    if (change >= 0) return static_cast<int32_t>(std::min<int64_t>(int64_t{value} + change, maximum));
    return value > -change ? value + change : 0;
}

// An incoming 0..255 spread over 0..maximum, rounded by half a step of the command. A command without a
// positive maximum has no other value than 0 (and no step to divide 128 by).
int32_t ControllerEntry::absoluteValue(int32_t scaled) const {
    if (maximum <= 0) return 0;
    uint64_t m = static_cast<uint32_t>(maximum);
    return static_cast<int32_t>((static_cast<uint64_t>(scaled) * m + 128u / m) / 255u);
}

int32_t ControllerEntry::scaleIncoming(int32_t incoming, bool shift) {
    int32_t a = std::clamp(incoming, 0, 255);
    bool invert = (mode & controllerModeInvert) != 0;
    int32_t f = invert ? 255 - a : a;
    switch (mode & 0xFF) {
    case ModeRelativeCentre:
        return relativeResult(relativeChange(centreGain, sensitivity, acceleration, f - 128));
    case ModeRelative: {
        // Two's complement offsets as the controller sends them: small values one way, values from 128 the
        // other.
        int32_t o = a < 128 ? -a : 257 - a;
        if (invert) o = -o;
        return relativeResult(relativeChange(signedGain, sensitivity, acceleration, o));
    }
    case ModePickup: {
        int32_t g = absoluteValue(f);
        if (value == pickupValue) {
            pickupValue = g;
            return g;
        }
        // The control stands somewhere else than the value it last set: wait until it passes the value.
        bool takeOver = false;
        if (pickupState == -1)
            takeOver = g >= value;
        else if (pickupState == 1)
            takeOver = g <= value;
        else
            pickupState = value > g ? -1 : 1;
        if (!takeOver) return value;
        pickupState = 0;
        pickupValue = g;
        return g;
    }
    case ModeToggle:
        if (f <= 128) return value;
        if (value > 0) return 0;
        return shift && maximum > 1 ? maximum / 2 : maximum;
    default:
        if (maximum == 2) return f <= 127 ? 0 : (shift ? 1 : 2);
        return absoluteValue(f);
    }
}
