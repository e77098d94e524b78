#pragma once
// Start and stop of the widget toolkit: the version checks against the libraries below and against its
// caller, and the region node pool; xglExit also empties the control-kind registry. xglInit and xglExit run
// on the GUI thread; xglExit is safe after a failed start and twice.

#include <cstdint>

constexpr uint32_t xglVersion = 0x03000002;
constexpr uint32_t xglBuild = 0x00060031;

// A second call while started ends the process through fatalError, as does a caller of another version.
bool xglInit(uint32_t version, uint32_t build);
void xglExit();
bool xglInitialised();

void xglCheckVersion(uint32_t version, uint32_t build);
