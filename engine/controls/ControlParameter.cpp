/*
 * Keeps each slot's value and change flags in separate atomics, so no call blocks or updates both.
 * A writer calls setValue and then raiseFlags, whose release pairs with the acquire in takeFlags;
 * the value accesses can therefore stay relaxed.
 */
#include "engine/controls/ControlParameter.h"

ControlParameter::ControlParameter(const char* name, int32_t id, int32_t slots, int32_t maximum,
                                   int32_t defaultValue)
    : name_(name ? name : ""), hasName_(name != nullptr), id_(id), slots_(slots), maximum_(maximum) {
    // Fills the whole capacity whatever slots says, so reading any valid slot finds the default.
    for (int slot = 0; slot < kSlotCapacity; ++slot) {
        values_[slot].store(defaultValue, std::memory_order_relaxed);
        flags_[slot].store(kAllFlags, std::memory_order_relaxed);
    }
}

int32_t ControlParameter::value(int slot) const {
    return validSlot(slot) ? values_[slot].load(std::memory_order_relaxed) : 0;
}

bool ControlParameter::setValue(int slot, int32_t value) {
    if (!validSlot(slot)) return false;
    values_[slot].store(value, std::memory_order_relaxed);
    return true;
}

uint16_t ControlParameter::flags(int slot) const {
    return validSlot(slot) ? flags_[slot].load(std::memory_order_acquire) : 0;
}

// Release: whoever takes the flag also sees the value stored before it was raised.
bool ControlParameter::raiseFlags(int slot, uint16_t bits) {
    if (!validSlot(slot)) return false;
    flags_[slot].fetch_or(bits, std::memory_order_release);
    return true;
}

bool ControlParameter::clearFlags(int slot, uint16_t bits) {
    if (!validSlot(slot)) return false;
    flags_[slot].fetch_and(static_cast<uint16_t>(~bits), std::memory_order_relaxed);
    return true;
}

bool ControlParameter::takeFlags(int slot, uint16_t bits) {
    if (!validSlot(slot)) return false;
    // fetch_and returns the word from before the clearing, so of two threads taking the same
    // raised flag only one gets true. Flags 7 with bits 1 leave 6 and give true.
    const uint16_t before = flags_[slot].fetch_and(static_cast<uint16_t>(~bits), std::memory_order_acquire);
    return (before & bits) != 0;
}
