/*
 * Asks an optical drive for its status with one ioctl on a briefly opened descriptor.
 */
#include "platform/volumes/CdromStatus.h"

#include <climits>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

bool cdromDiscPresent(const std::string& device) {
    int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    ::close(fd);
    // A failed ioctl returns -1 and so counts as no disc.
    return status == CDS_DISC_OK;
}

} // namespace platform
