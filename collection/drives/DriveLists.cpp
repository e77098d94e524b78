#include "collection/drives/DriveLists.h"

#include "collection/CollectionValues.h"
#include "collection/drives/CdAccess.h"
#include "gp/src/Common/Volume.h"

namespace {

bool isFloppyRoot(const std::string& root) {
    return root == "A:" || root == "B:";
}

} // namespace

// Both lists are built apart and then published, so a job thread never sees one half-built.
void scanDrives() {
    DriveRoots::List cd;
    DriveRoots::List withMedia;
    for (int32_t i = 0; i < volumeCount(); ++i) {
        Volume volume;
        if (!getVolume(i, volume)) break;
        if (volume.kind == VolumeKind::CdRom) cd.push_back(volume.root);
        bool fixed = (uint32_t(volume.kind) & uint32_t(VolumeKind::Fixed)) != 0;
        // A CD-ROM drive with a disc lands in both lists.
        if (!fixed && !isFloppyRoot(volume.root) && volume.isMediaPresent()) withMedia.push_back(volume.root);
    }
    cdDrives = std::move(cd);
    drives = std::move(withMedia);
}

// The text lives in the published list, which the drive lists keep until the next scan.
const char* cdDriveName(int32_t index) {
    std::shared_ptr<const DriveRoots::List> roots = cdDrives.snapshot();
    return index >= 0 && size_t(index) < roots->size() ? (*roots)[size_t(index)].c_str() : nullptr;
}

int32_t findCdDrive(const std::string& text) {
    std::shared_ptr<const DriveRoots::List> roots = cdDrives.snapshot();
    for (size_t i = 0; i < roots->size(); ++i)
        if ((*roots)[i] == text) return int32_t(i);
    return -1;
}

bool releaseCdDrive(int32_t index) {
    std::shared_ptr<const DriveRoots::List> roots = cdDrives.snapshot();
    if (index < 0 || size_t(index) >= roots->size()) return false;
    cdAccess().releaseDrive((*roots)[size_t(index)].c_str());
    return true;
}
