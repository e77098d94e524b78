#pragma once
// The collection's two drive lists (CollectionValues.h): the CD-ROM drives, and the non-fixed drives that
// hold a medium, where tracks of removable media are looked for. Rebuilt from the volume list at start and
// on drive changes by scanDrives (GUI thread); the other calls, like the job threads' file checks, may run on
// any thread meanwhile.

#include <cstdint>
#include <string>

// Rebuilds cdDrives and drives from the volume list, in its order.
void scanDrives();
// The root of CD drive index; null when index is not below the size of cdDrives. Valid until the next scan.
const char* cdDriveName(int32_t index);
// The index of the first CD drive whose root equals text byte for byte, or -1.
int32_t findCdDrive(const std::string& text);
// Hands CD drive index back to the CD layer; false (nothing done) when index is not below the size of
// cdDrives.
bool releaseCdDrive(int32_t index);
