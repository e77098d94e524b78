#pragma once
// Start and stop of the XML layer: the XML library is initialised once before any document is read or
// written and terminated after the last one (the application does both once, on the GUI thread).
// Calls nest: each successful xmlInit needs one xmlExit.

// True when the XML library is ready; an exception of the library is caught and gives false.
bool xmlInit();
void xmlExit();
// Whether xmlInit succeeded more often than xmlExit ran; documents refuse to work otherwise.
bool xmlReady();
