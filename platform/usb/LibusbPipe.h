#pragma once
// A UsbPipe on an isochronous endpoint of a LibusbDevice. Waiting handles the device's events on the
// waiting thread; an abort cancels the pipe's transfers and handles events until libusb has given each back.

#include "platform/usb/LibusbDevice.h"
#include "platform/usb/LibusbIsoRequest.h"
#include "platform/usb/UsbPipe.h"

#include <array>
#include <cstdint>

namespace platform {

class LibusbPipe : public UsbPipe {
public:
    LibusbPipe(LibusbDevice& device, uint8_t endpoint) : device_(device), endpoint_(endpoint) {}
    ~LibusbPipe() override;

    bool submit(UsbIsoRequest& request, int32_t packets, int32_t packetBytes) override;
    UsbWait wait(UsbIsoRequest& request, uint32_t timeoutMs) override;
    bool abort() override;
    bool reset() override;

private:
    static constexpr uint32_t kReapMs = 1000;

    void remember(LibusbIsoRequest* request);
    bool anyBusy() const;

    LibusbDevice& device_;
    const uint8_t endpoint_;
    std::array<LibusbIsoRequest*, 8> flight_{};
};

} // namespace platform
