#pragma once
// The real USB bus through libusb-1.0. Presence and restart use a context of the host's own, serialised by
// its lock; each opened device gets a context of its own. A system without USB access (no permission, no
// bus) simply has no devices present.

#include "platform/usb/UsbHost.h"

#include <libusb-1.0/libusb.h>

#include <mutex>

namespace platform {

class LibusbHost : public UsbHost {
public:
    LibusbHost() = default;
    ~LibusbHost() override;

    bool isPresent(UsbDeviceId id) override;
    bool restart(UsbDeviceId id) override;
    std::unique_ptr<UsbDevice> open(UsbDeviceId id) override;
    std::unique_ptr<UsbIsoRequest> makeIsoRequest(int32_t maxPackets, int32_t maxPacketBytes) override;

private:
    libusb_context* enumerationContext();

    std::mutex lock_;
    libusb_context* context_ = nullptr;
    bool initFailed_ = false;
};

// The first device in the context's list with the ids, referenced (the caller unrefs it); null when none.
libusb_device* findUsbDevice(libusb_context* context, UsbDeviceId id);

} // namespace platform
