#pragma once
// The collection's way into the CD layer (collection/CdAccess.h), filled by the CD drive slots of
// CdReader.h. The application installs one at start with setCdAccess, after startCdReader.

#include "collection/drives/CdAccess.h"

class CdLayerAccess : public CdAccess {
public:
    int32_t openDrive(const char* driveText, bool reopen) override;
    void releaseDrive(const char* driveText) override;
    bool trackLength(const char* driveText, int32_t index, int32_t* seconds) override;
};
