#pragma once
// The collection's process-wide values: the drive lists that the drive scan fills, the date of today that
// import and last-played stamps use, and the largest number of CD drives used. Written on the GUI thread at
// start and on drive changes; the date and the CD limit are read by jobs while the GUI waits for them, the
// drive lists by jobs at any time (each read takes a snapshot).

#include "collection/drives/DriveRoots.h"

#include <cstdint>
#include <string>

struct CollectionDate {
    int32_t year = 2003;
    int32_t month = 1;
    int32_t day = 1;
};

// Roots ("E:") of the non-fixed volumes that hold a medium, except A: and B:, in scan order.
extern DriveRoots drives;
// Roots of the CD-ROM drives; the index is the CD drive number.
extern DriveRoots cdDrives;
extern CollectionDate collectionDate;
extern int32_t maxCdDrives;

// The application calls it once at start with the system date and 2. A negative maxCd counts as 0.
void setCollectionDefaults(int32_t year, int32_t month, int32_t day, int32_t maxCd);
// The smaller of maxCdDrives and the number of CD drives found.
int32_t cdDriveCount();
