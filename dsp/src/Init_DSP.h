#pragma once
// Start and stop of the sample-rate converter library. The audio device layer starts it from its own start
// and stops it from its own stop, both on the main thread; the flag is not meant for other threads.

#include <cstdint>

constexpr uint32_t dspVersion = 0x00070000;
constexpr uint32_t dspBuild = 0x00060031;

// Ends the process through fatalError when the library runs already or a version word does not match;
// true otherwise.
bool dspInit(uint32_t version, uint32_t build);
void dspExit();
bool dspInitialised();
// Ends the process through fatalError unless version is dspVersion and build a compatible build word.
void dspCheckVersion(uint32_t version, uint32_t build);
