#pragma once
// Start and stop of the window layer: the version check against its caller and the general library, the
// key tables and the window back-end. uiaInit and uiaExit run on the GUI thread, uiaExit also after a
// failed or partial start.

#include <cstdint>

constexpr uint32_t uiaVersion = 0x02010001;
constexpr uint32_t uiaBuild = 0x00060031;

bool uiaInit(uint32_t version, uint32_t build);
void uiaExit();
bool uiaInitialised();

// Ends the process through fatalError when the caller was built against another window layer.
void uiaCheckVersion(uint32_t version, uint32_t build);
