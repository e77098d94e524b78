/*
 * Stores parameters in the order added and looks them up through a map from id to index; set
 * writes the value before it raises flags, so a thread that takes a flag sees that value.
 */
#include "engine/controls/ControlRegistry.h"

int32_t ControlRegistry::add(ControlParameter* parameter) {
    if (!parameter) return 0;
    std::unique_ptr<ControlParameter> owned(parameter);
    // Reserving first means push_back cannot fail after the map has taken the index, which is
    // count() before the new element goes in.
    parameters_.reserve(parameters_.size() + 1);
    indexById_.emplace(owned->id(), count());
    parameters_.push_back(std::move(owned));
    return 1;
}

ControlParameter* ControlRegistry::find(int32_t id) const {
    const auto it = indexById_.find(id);
    return it == indexById_.end() ? nullptr : parameters_[it->second].get();
}

int32_t ControlRegistry::get(int32_t id, int slot) const {
    const ControlParameter* parameter = find(id);
    return parameter ? parameter->value(slot) : 0;
}

bool ControlRegistry::set(int32_t id, int slot, int32_t value, bool view, bool engine) {
    ControlParameter* parameter = find(id);
    if (!parameter || !parameter->setValue(slot, value)) return false;
    uint16_t bits = 0;
    if (engine) bits |= ControlParameter::kEngineFlag | ControlParameter::kEngineMark;
    if (view) bits |= ControlParameter::kViewFlag;
    if (bits) parameter->raiseFlags(slot, bits);
    return true;
}

ControlParameter* ControlRegistry::parameter(int32_t index) const {
    if (index < 0 || index >= count()) return nullptr;
    return parameters_[index].get();
}
