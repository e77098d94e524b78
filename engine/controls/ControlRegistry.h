#pragma once

#include "engine/controls/ControlParameter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// All registered control parameters of the engine, found by id. The registry owns them.
//
// Threads: parameters are added only while the engine is being built, before any other thread runs; from then
// on the structure is read-only and find, get and set may be called from any thread without a lock (they
// neither allocate nor block, so the real-time threads use them too).
class ControlRegistry {
public:
    ControlRegistry() = default;
    ControlRegistry(const ControlRegistry&) = delete;
    ControlRegistry& operator=(const ControlRegistry&) = delete;

    // Takes ownership and maps the parameter's id to it; an id that is already mapped keeps its first
    // parameter (the later one is still owned). Returns 1, or 0 for a null parameter.
    int32_t add(ControlParameter* parameter);

    // Null for an id that is not registered.
    ControlParameter* find(int32_t id) const;

    // The value of one slot; 0 for an unknown id or a slot out of range.
    int32_t get(int32_t id, int slot) const;

    // Stores the value unclamped; engine raises the engine flags (bits 0 and 2), view the view flag (bit 1).
    // An unknown id or a slot out of range changes nothing and gives false.
    bool set(int32_t id, int slot, int32_t value, bool view, bool engine);

    // The parameters in the order they were added.
    int32_t count() const { return static_cast<int32_t>(parameters_.size()); }
    ControlParameter* parameter(int32_t index) const;

private:
    std::vector<std::unique_ptr<ControlParameter>> parameters_;
    std::map<int32_t, int32_t> indexById_;
};
