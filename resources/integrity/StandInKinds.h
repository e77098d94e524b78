#pragma once
// Stand-ins for the program's own control kinds ("Selvane.WaveDisplay", "Selvane.MarkerDisplay",
// "Selvane.ResizeArea"), which forms store as kind "Generic" with the real kind as their second kind name.
// A stand-in is a plain control: it reads and writes only the common control part, and draws a dark well
// with its kind's name so that a contact sheet shows where it sits. The resource compiler registers them to
// write forms that hold such controls, and the resource checks register them where the program's widgets
// are not linked. The program itself registers its real widgets under these names instead. GUI thread only.

#include <string_view>

inline constexpr const char* programKindPrefix = "Selvane.";
inline constexpr const char* genericKind = "Generic";

// Registers every stand-in kind that is not registered yet.
void registerStandInKinds();
// True for the kinds this program adds to the toolkit's ("Selvane.*").
bool isProgramKind(std::string_view kind);
