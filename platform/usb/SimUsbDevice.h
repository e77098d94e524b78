#pragma once
// An open handle on a SimUsbChannel, and its pipes. A handle ends when its channel is unplugged or
// restarted: from then on its calls are refused and its requests fail, as with a vanished device.

#include "platform/usb/SimUsbChannel.h"
#include "platform/usb/UsbDevice.h"

#include <array>
#include <cstdint>
#include <memory>

namespace platform {

class SimUsbDevice : public UsbDevice {
public:
    SimUsbDevice(SimUsbChannel& channel, uint32_t generation) : channel_(channel), generation_(generation) {}

    bool configure(uint8_t configIndex, const UsbAlternate* settings, int32_t count) override;
    void unconfigure() override {}
    bool controlOut(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                    uint16_t length) override;
    std::unique_ptr<UsbPipe> bindPipe(uint8_t endpoint) override;

private:
    SimUsbChannel& channel_;
    const uint32_t generation_;
};

class SimUsbPipe : public UsbPipe {
public:
    SimUsbPipe(SimUsbChannel& channel, uint32_t generation, bool input)
        : channel_(channel), generation_(generation), input_(input) {}
    ~SimUsbPipe() override;

    bool submit(UsbIsoRequest& request, int32_t packets, int32_t packetBytes) override;
    UsbWait wait(UsbIsoRequest& request, uint32_t timeoutMs) override;
    bool abort() override;
    bool reset() override { return abort(); }

private:
    SimUsbChannel& channel_;
    const uint32_t generation_;
    const bool input_;
    std::array<SimIsoRequest*, 8> flight_{};
};

} // namespace platform
