#pragma once
// Drives for tests: E: and F: as removable drives on sub-folders of a temp tree, C: as the root file system,
// both in the path boundary's drive table and in the volume list. Undone at the end.

#include "TempTree.h"

#include "platform/volumes/DriveProvider.h"

#include <vector>

class DriveSetup {
public:
    // letters beyond C: get the sub-folders "<letter>" of tree, e.g. "e" for E:.
    DriveSetup(const TempTree& tree, const std::vector<char>& letters);
    ~DriveSetup();
    DriveSetup(const DriveSetup&) = delete;
    DriveSetup& operator=(const DriveSetup&) = delete;

private:
    class Provider : public platform::DriveProvider {
    public:
        std::vector<platform::SystemDrive> drives;
        std::vector<platform::SystemDrive> listDrives() override { return drives; }
    };
    Provider provider_;
};
