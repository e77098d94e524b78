#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// One controllable value of the program (cross-fader, a deck's tempo, an EQ band...): a name and id from the
// parameter table, and one value with a word of change flags per slot (a slot is a deck index; global
// parameters use slot 0).
//
// Threads: the GUI, the key mapping and the real-time threads read and write values and flags without a lock;
// every value and flag word is an atomic. A writer stores the value first and then raises the flags
// (release); the engine side takes a flag (test and clear, acquire) before it reads the value, so a write
// that lands after the take raises the flag again and is applied on the next pass, never lost.
// Name, id, slot count and maximum never change after construction. Slots outside 0..15 are refused.
class ControlParameter {
public:
    static constexpr int kSlotCapacity = 16;

    // Change flags of one slot.
    static constexpr uint16_t kEngineFlag = 1; // the engine side applies the value and clears it
    static constexpr uint16_t kViewFlag = 2;   // the user interface redraws the value and clears it
    static constexpr uint16_t kEngineMark = 4; // raised with kEngineFlag; nobody reads it
    static constexpr uint16_t kAllFlags = kEngineFlag | kViewFlag | kEngineMark;

    // A null name stays null; every slot starts at defaultValue with all three flags raised, so every
    // consumer acts once on the defaults.
    ControlParameter(const char* name, int32_t id, int32_t slots, int32_t maximum, int32_t defaultValue);

    ControlParameter(const ControlParameter&) = delete;
    ControlParameter& operator=(const ControlParameter&) = delete;

    const char* name() const { return hasName_ ? name_.c_str() : nullptr; }
    int32_t id() const { return id_; }
    // 0: one global value in slot 0; 2: one per turntable deck; 5: five slots.
    int32_t slots() const { return slots_; }
    // Largest value the controls produce, -1 when unbounded. Values are never clamped to it.
    int32_t maximum() const { return maximum_; }

    static bool validSlot(int slot) { return slot >= 0 && slot < kSlotCapacity; }

    // 0 for a slot out of range.
    int32_t value(int slot) const;
    // False, and nothing written, for a slot out of range. Raises no flag.
    bool setValue(int slot, int32_t value);

    // 0 for a slot out of range.
    uint16_t flags(int slot) const;
    bool raiseFlags(int slot, uint16_t bits);
    bool clearFlags(int slot, uint16_t bits);
    // Clears the bits and tells whether any of them was set, in one step.
    bool takeFlags(int slot, uint16_t bits);

private:
    std::string name_;
    bool hasName_;
    const int32_t id_;
    const int32_t slots_;
    const int32_t maximum_;
    std::atomic<int32_t> values_[kSlotCapacity];
    std::atomic<uint16_t> flags_[kSlotCapacity];
};
