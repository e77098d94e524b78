#pragma once
// Start and stop of the audio device layer, which starts and stops the sample-rate converter library with it.
// The application calls them on the main thread, after the general library's start and before its stop.

#include <cstdint>

constexpr uint32_t abVersion = 0x01020001;
constexpr uint32_t abBuild = 0x00060031;

// Ends the process through fatalError when the layer runs already or a version word does not match; false
// (with everything stopped again) when a step throws; true otherwise.
bool abInit(uint32_t version, uint32_t build);
void abExit();
bool abInitialised();
// Ends the process through fatalError unless version is abVersion and build a compatible build word.
void abCheckVersion(uint32_t version, uint32_t build);
