/*
 * Passes the collection's drive requests straight on to the CD reader's functions, keeping no
 * state and adding no checks.
 */
#include "engine/sources/CdLayerAccess.h"

#include "engine/sources/CdReader.h"

int32_t CdLayerAccess::openDrive(const char* driveText, bool reopen) {
    return cdOpenDrive(driveText, reopen);
}

void CdLayerAccess::releaseDrive(const char* driveText) {
    cdReleaseDrive(driveText);
}

bool CdLayerAccess::trackLength(const char* driveText, int32_t index, int32_t* seconds) {
    return cdTrackLength(driveText, index, seconds);
}
