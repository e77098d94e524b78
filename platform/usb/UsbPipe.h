#pragma once
// One endpoint of an open USB device, bound for isochronous requests. The owner thread submits, waits,
// aborts and resets; the pipe keeps track of the requests it has in flight so that an abort can take them
// all back. Destroy every pipe before its device, and every request a pipe has carried after the pipe.

#include "platform/usb/UsbIsoRequest.h"

#include <cstdint>

namespace platform {

enum class UsbWait {
    Completed, // given back without a transfer error (packets may still carry their own status)
    Failed,    // given back with an error, cancelled, or not in flight at all
    Pending,   // still in flight when the time ran out
};

class UsbPipe {
public:
    virtual ~UsbPipe() = default;

    // Hands the request to the bus with packets packets of packetBytes each (within the request's room).
    // False when the bus refused it; a busy request is always refused.
    virtual bool submit(UsbIsoRequest& request, int32_t packets, int32_t packetBytes) = 0;
    // Waits at most timeoutMs for the request to come back.
    virtual UsbWait wait(UsbIsoRequest& request, uint32_t timeoutMs) = 0;
    // Cancels every request of this pipe still in flight and waits, within a bound, until the bus has given
    // each back. False when one is still busy.
    virtual bool abort() = 0;
    // abort(), then clears the endpoint's state on the device.
    virtual bool reset() = 0;
};

} // namespace platform
