#pragma once

#include "engine/controls/ControlParameter.h"
#include "engine/controls/ControlRegistry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

// The table of control parameters: the vocabulary that the user interface, the controller mappings, the mix
// files and the real-time code share. The order of the rows is the order of the mix recorder's list, which
// mix files rely on. Built once by the engine before any other thread runs.

enum class ControlRecording : uint8_t {
    No,
    Yes,
    Overridable, // recorded, and a live change takes it over from playback
};

struct ControlParameterRow {
    const char* name;
    int32_t id;
    int32_t slots;
    int32_t maximum; // -1: unbounded
    int32_t defaultValue;
    ControlRecording recording;
};

// The engine's named parameters, in creation order.
std::span<const ControlParameterRow> namedControlParameterRows();
// The unnamed parameters that exist only for the mix recorder's list; created after the named ones and
// never registered.
std::span<const ControlParameterRow> internalControlParameterRows();
// The parameters that the application registers into the same registry.
std::span<const ControlParameterRow> applicationControlParameterRows();

inline constexpr int kInternalControlParameterCount = 7;
using InternalControlParameters =
    std::array<std::unique_ptr<ControlParameter>, kInternalControlParameterCount>;

// Called for every recorded parameter, in table order (the engine hands them to its mix recorder).
using RecordedParameterSink = std::function<void(ControlParameter& parameter, bool overridable)>;

ControlParameter* makeControlParameter(const ControlParameterRow& row);

// Creates every named parameter into the registry and the internal ones into internals, in table order, and
// passes each recorded one to sink (which may be empty).
void buildControlParameterTable(ControlRegistry& registry, InternalControlParameters& internals,
                                const RecordedParameterSink& sink);
