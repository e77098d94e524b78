#pragma once
// An opened USB device: configuration, class requests to the control endpoint, and pipes bound to its
// isochronous endpoints. Owned by whoever opened it; its pipes must be destroyed first. Control requests may
// come from any thread; the rest from the owner's thread.

#include "platform/usb/UsbPipe.h"

#include <cstdint>
#include <memory>

namespace platform {

struct UsbAlternate {
    uint8_t interface = 0;
    uint8_t alternate = 0;
};

class UsbDevice {
public:
    virtual ~UsbDevice() = default;

    // Selects the configuration at configIndex and the alternate settings; one already in place counts as
    // done.
    virtual bool configure(uint8_t configIndex, const UsbAlternate* settings, int32_t count) = 0;
    // Lets go of the interfaces configure() took.
    virtual void unconfigure() = 0;
    // A request with data from host to device; true when all of it was taken.
    virtual bool controlOut(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                            const uint8_t* data, uint16_t length) = 0;
    // A pipe on an isochronous endpoint; null when the device has no such endpoint.
    virtual std::unique_ptr<UsbPipe> bindPipe(uint8_t endpoint) = 0;
};

} // namespace platform
