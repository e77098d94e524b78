#pragma once
// A request buffer of the simulated bus. Its state belongs to the channel it was last submitted to and is
// guarded by that channel's lock.

#include "platform/usb/UsbIsoRequest.h"

#include <cstdint>

namespace platform {

class SimUsbChannel;

class SimIsoRequest : public UsbIsoRequest {
public:
    using UsbIsoRequest::UsbIsoRequest;

    bool busy() const override;

private:
    friend class SimUsbChannel;

    SimUsbChannel* channel_ = nullptr;
    uint32_t generation_ = 0;
    bool input_ = false;
    bool pending_ = false;
    bool held_ = false;
    uint64_t dueNs_ = 0;
};

} // namespace platform
