#pragma once
// The USB bus as the program sees it: which devices are present, a restart of one, opening one, and the
// request buffers that its pipes carry. Backed by libusb-1.0 (LibusbHost) or by a simulation (SimUsbBus).
// Presence, restart and open may be called from any thread; the host outlives everything it made.

#include "platform/usb/UsbDevice.h"
#include "platform/usb/UsbDeviceId.h"
#include "platform/usb/UsbIsoRequest.h"

#include <cstdint>
#include <memory>

namespace platform {

class UsbHost {
public:
    virtual ~UsbHost() = default;

    virtual bool isPresent(UsbDeviceId id) = 0;
    // Makes the device start again (as if re-plugged); false when it is absent or the system refused.
    virtual bool restart(UsbDeviceId id) = 0;
    // Null when the device is absent or cannot be opened.
    virtual std::unique_ptr<UsbDevice> open(UsbDeviceId id) = 0;
    virtual std::unique_ptr<UsbIsoRequest> makeIsoRequest(int32_t maxPackets, int32_t maxPacketBytes) = 0;
    // Lets time pass on the bus's clock: a plain sleep, except on a simulated bus with a clock of its own.
    virtual void pause(uint32_t milliseconds);
};

} // namespace platform
