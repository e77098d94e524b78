#pragma once
// A UsbDevice opened through libusb-1.0, with a libusb context of its own so that the thread streaming from
// it handles only its own events. Kernel drivers are detached from the interfaces it claims. Control
// requests from other threads are safe (libusb serialises the event handling).

#include "platform/usb/UsbDevice.h"

#include <libusb-1.0/libusb.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

class LibusbDevice : public UsbDevice {
public:
    // Takes both: the context is ended with the device.
    LibusbDevice(libusb_context* context, libusb_device_handle* handle);
    ~LibusbDevice() override;

    bool configure(uint8_t configIndex, const UsbAlternate* settings, int32_t count) override;
    void unconfigure() override;
    bool controlOut(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                    uint16_t length) override;
    std::unique_ptr<UsbPipe> bindPipe(uint8_t endpoint) override;

    libusb_device_handle* handle() { return handle_; }
    std::atomic<int32_t>& inFlight() { return inFlight_; }
    // Handles the device's events until *completed turns non-zero or timeoutMs has passed.
    void pump(uint32_t timeoutMs, int* completed);

private:
    bool selectConfiguration(uint8_t configIndex, const UsbAlternate* settings, int32_t count);

    libusb_context* context_;
    libusb_device_handle* handle_;
    uint32_t claimed_ = 0; // bit i: interface i claimed
    std::atomic<int32_t> inFlight_{0};
};

} // namespace platform
