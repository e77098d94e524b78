#pragma once
// The default CD device system: the CD-ROM drives of the drive table (platform/paths/DriveTable.h), each a
// Linux optical device (LinuxCdDevices.h) or, when its root is a regular file, a disc image served by the
// simulated drive (SimCdDrive.h). Any thread.

#include "platform/cdrom/CdDevices.h"

namespace platform {

class SystemCdDevices : public CdDeviceSystem {
public:
    std::vector<char> cdLetters() override;
    std::unique_ptr<CdControlDevice> openControls(char letter) override;
    std::unique_ptr<ScsiDevice> openPassThrough(char letter) override;
};

} // namespace platform
