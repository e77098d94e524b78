#pragma once
// The seam through which the collection reaches the audio-CD layer of the engine: open a drive's table of
// contents, ask a track's length, release the drive. The CD layer installs its implementation at start;
// until then no drive can be read. Install before use, on the main thread. Drives are named by their
// root text ("E:").

#include <cstdint>

class CdAccess {
public:
    virtual ~CdAccess() = default;
    // The number of tracks, 0 when the drive cannot be read.
    virtual int32_t openDrive(const char* driveText, bool reopen) = 0;
    virtual void releaseDrive(const char* driveText) = 0;
    // The length in whole seconds of track index (from 0) of an open drive; false when the drive is not
    // open or the index is not below its track count.
    virtual bool trackLength(const char* driveText, int32_t index, int32_t* seconds) = 0;
};

// Null goes back to the built-in access that reads nothing. The object stays the caller's.
void setCdAccess(CdAccess* access);
CdAccess& cdAccess();
