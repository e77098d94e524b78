#pragma once
// The controller table: every command a key or MIDI control can operate, in the order the application
// registered them (the mapping page and the key and MIDI matching run through them in that order), with the
// user's assignments and a free description. The files in the KSV format only update entries the table
// already has; they never add any. An entry is known by (command, target, step); the table holds each once.
// Not thread-safe: the application's live table belongs to the GUI thread (key handling, repeat timer,
// mapping page, file reads), the mapping page works on a copy of its own. The table owns its entries;
// pointers to them stay valid until clear, merge without keep, or destruction.

#include "controller/ControllerEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Path;

class ControllerMapping {
public:
    ControllerMapping() = default;
    ControllerMapping(const ControllerMapping&) = delete;
    ControllerMapping& operator=(const ControllerMapping&) = delete;

    // Registers a command: with withSteps the value entry (step 0) and its " Up" (step 1) and " Down" (step
    // 2) entries of maximum 2; with forEachDeck each of those for targets focused, other, A and B in that
    // order; otherwise the one entry as given. Returns true.
    bool addCommand(int32_t command, int32_t target, int32_t step, int32_t group, const std::string& name,
                    int32_t maximum, bool forEachDeck, bool withSteps);
    // Appends a copy.
    void append(const ControllerEntry& entry);

    ControllerEntry* find(int32_t command, int32_t target, int32_t step);
    const ControllerEntry* find(int32_t command, int32_t target, int32_t step) const;
    // The n-th entry (from 0) of a group (0: any group) for a target (255: any target); null when none.
    ControllerEntry* findInGroup(int32_t group, uint32_t n, int32_t target);
    // The first entry assigned to a MIDI control code that listens on the channel; null when none.
    ControllerEntry* findMidi(int32_t midiControl, int32_t channel);

    uint32_t count() const { return static_cast<uint32_t>(entries_.size()); }
    // Grows with each append by exactly one.
    uint32_t capacity() const { return static_cast<uint32_t>(entries_.capacity()); }
    ControllerEntry& entry(uint32_t index) { return *entries_[index]; }
    const ControllerEntry& entry(uint32_t index) const { return *entries_[index]; }
    void clear();

    // No description and an empty one are the same.
    const std::string& description() const { return description_; }
    void setDescription(const char* text) { description_ = text ? text : ""; }
    void setDescription(std::string_view text) { description_ = text; }

    // Every entry loses its key and MIDI assignment.
    void resetAssignments();

    // Takes over other's entries: without keep the table is emptied first; each entry of other then
    // overwrites the entry of the same identity or is appended. The description becomes other's.
    void merge(const ControllerMapping& other, bool keep);

    // Writes the table's assignments as a version-5 KSV file, replacing the file only after a complete write;
    // false when the file cannot be written (the old file then stays as it was).
    bool writeKsv(const Path& path) const;
    // Updates the table from a KSV file of version 4 or 5. False for a file that cannot be read, is larger
    // than any controller file, has another version, or (version 5) has no controller list after its
    // description; the description is taken even then. Lines that do not fit are skipped one by one.
    bool readKsv(const Path& path);

private:
    std::vector<std::unique_ptr<ControllerEntry>> entries_;
    std::string description_;
};
