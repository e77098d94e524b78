#pragma once
// The medium check of an optical drive: CDROM_DRIVE_STATUS on its device. Any thread; opens and closes the
// device on every call (non-blocking, so a drive that is spinning up does not stall the caller).

#include <string>

namespace platform {

// True when the drive reports a disc in place and ready, and when the device cannot be opened at all (as the
// program was designed: a drive it cannot ask counts as holding its medium). False when the drive answers
// that it holds no disc, is open or not ready, or does not answer the question.
bool cdromDiscPresent(const std::string& device);

} // namespace platform
