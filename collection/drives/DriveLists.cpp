#include "collection/drives/DriveLists.h"

#include "collection/drives/CdAccess.h"
#include "collection/CollectionValues.h"
#include "gp/src/Common/Volume.h"

namespace {

bool validCdIndex(int32_t index) {
    return index >= 0 && size_t(index) < cdDrives.size();
}

bool isFloppyRoot(const std::string& root) {
    return root == "A:" || root == "B:";
}

} // namespace

void scanDrives() {
    cdDrives.clear();
    drives.clear();
    for (int32_t i = 0; i < volumeCount(); ++i) {
        Volume volume;
        if (!getVolume(i, volume)) break;
        if (volume.kind == VolumeKind::CdRom) cdDrives.push_back(volume.root);
        bool fixed = (uint32_t(volume.kind) & uint32_t(VolumeKind::Fixed)) != 0;
        // A CD-ROM drive with a disc lands in both lists.
        if (!fixed && !isFloppyRoot(volume.root) && volume.isMediaPresent()) drives.push_back(volume.root);
    }
}

const char* cdDriveName(int32_t index) {
    return validCdIndex(index) ? cdDrives[size_t(index)].c_str() : nullptr;
}

int32_t findCdDrive(const std::string& text) {
    for (size_t i = 0; i < cdDrives.size(); ++i)
        if (cdDrives[i] == text) return int32_t(i);
    return -1;
}

bool releaseCdDrive(int32_t index) {
    if (!validCdIndex(index)) return false;
    cdAccess().releaseDrive(cdDrives[size_t(index)].c_str());
    return true;
}
