/*
 * Keeps the commands in one vector in registration order and answers each lookup by a scan from
 * the front, so the first match wins. addCommand fans a registration out by calling itself with
 * one flag cleared at a time, until a single entry is left for append to copy to the heap. merge
 * builds on find and append, so it pairs entries by command, target and step, not by position.
 */
#include "controller/ControllerMapping.h"

bool ControllerMapping::addCommand(int32_t command, int32_t target, int32_t step, int32_t group,
                                   const std::string& name, int32_t maximum, bool forEachDeck,
                                   bool withSteps) {
    // The passed step plays no part here. With forEachDeck also set this gives 3 x 4 = 12 entries:
    // four value entries, four " Up", then four " Down".
    if (withSteps) {
        addCommand(command, target, StepValue, group, name, maximum, forEachDeck, false);
        addCommand(command, target, StepIncrement, group, name + " Up", 2, forEachDeck, false);
        addCommand(command, target, StepDecrement, group, name + " Down", 2, forEachDeck, false);
        return true;
    }
    if (forEachDeck) {
        for (int32_t deck : {TargetFocusedDeck, TargetOtherDeck, TargetDeckA, TargetDeckB})
            addCommand(command, deck, step, group, name, maximum, false, false);
        return true;
    }
    ControllerEntry entry;
    entry.set(command, target, step, group, name, maximum);
    append(entry);
    return true;
}

void ControllerMapping::append(const ControllerEntry& entry) {
    auto copy = std::make_unique<ControllerEntry>(entry);
    // Growing moves just the owning pointers; the entries themselves stay put, so a pointer from
    // find survives an append.
    entries_.reserve(entries_.size() + 1);
    entries_.push_back(std::move(copy));
}

ControllerEntry* ControllerMapping::find(int32_t command, int32_t target, int32_t step) {
    for (auto& e : entries_)
        if (e->command == command && e->target == target && e->step == step) return e.get();
    return nullptr;
}

const ControllerEntry* ControllerMapping::find(int32_t command, int32_t target, int32_t step) const {
    return const_cast<ControllerMapping*>(this)->find(command, target, step);
}

ControllerEntry* ControllerMapping::findInGroup(int32_t group, uint32_t n, int32_t target) {
    for (auto& e : entries_) {
        if (group != 0 && e->group != group) continue;
        if (target != 255 && e->target != target) continue;
        // n counts the matches still to pass over: with n = 2 two are skipped and the third is
        // returned.
        if (n-- == 0) return e.get();
    }
    return nullptr;
}

ControllerEntry* ControllerMapping::findMidi(int32_t midiControl, int32_t channel) {
    if (midiControl < 0) return nullptr; // -1 is "none", not a control
    for (auto& e : entries_)
        if (e->midiControl == midiControl && (e->midiChannel == -1 || e->midiChannel == channel))
            return e.get();
    return nullptr;
}

void ControllerMapping::clear() {
    entries_.clear();
}

void ControllerMapping::resetAssignments() {
    // Identity, name, maximum and current value stay as they are.
    for (auto& e : entries_) {
        e->midiControl = -1;
        e->midiChannel = -1;
        e->mode = ModeAbsolute;
        e->sensitivity = 128;
        e->acceleration = 0;
        e->key = -1;
        e->modifiers = 0;
        e->tabLayer = 0;
        e->toggle = 0;
    }
}

void ControllerMapping::merge(const ControllerMapping& other, bool keep) {
    // Merging a table into itself would empty it before reading it.
    if (&other == this) return;
    if (!keep) clear();
    for (const auto& e : other.entries_) {
        // Assigning into the existing object keeps its place in the order and the pointers to it
        // valid.
        if (ControllerEntry* same = find(e->command, e->target, e->step))
            *same = *e;
        else
            append(*e);
    }
    description_ = other.description_;
}
