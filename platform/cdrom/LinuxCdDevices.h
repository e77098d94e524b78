#pragma once
// The two roads to a real optical drive on Linux: the CD driver's ioctls (CDROMREADTOCHDR,
// CDROMREADTOCENTRY, CDROMREADAUDIO) and SCSI pass-through with SG_IO. The user needs read and write access
// to the device (group cdrom); some vendor reads also need CAP_SYS_RAWIO. A device belongs to one CdDrive.

#include "platform/cdrom/CdDevices.h"

#include <memory>
#include <string>

namespace platform {

// Null when the device cannot be opened (three attempts).
std::unique_ptr<CdControlDevice> openLinuxCdControls(const std::string& device);
std::unique_ptr<ScsiDevice> openLinuxScsiDevice(const std::string& device);

} // namespace platform
