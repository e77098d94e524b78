/*
 * The default pause blocks the calling thread in a plain sleep.
 */
#include "platform/usb/UsbHost.h"

#include "platform/clock/Sleep.h"

namespace platform {

void UsbHost::pause(uint32_t milliseconds) {
    sleepMilliseconds(milliseconds);
}

} // namespace platform
