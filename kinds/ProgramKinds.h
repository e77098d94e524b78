#pragma once
// The control kinds this program adds to the widget toolkit's: the wave display, the marker display and the
// resize area. Forms store them as the toolkit's kind "Generic" with the program's kind name second, and
// carry only the common control part for them. GUI thread only.

#include <string_view>

inline constexpr const char* programKindPrefix = "Selvane.";
inline constexpr const char* genericKind = "Generic";

// Registers the three kinds with the kind registry, after the toolkit's own and before any form is read.
void registerProgramKinds();
// True for the kinds this program adds to the toolkit's ("Selvane.*").
bool isProgramKind(std::string_view kind);
