#pragma once
// A UsbIsoRequest carried by a libusb transfer. Its completion callback runs on whichever thread handles the
// device's events; it only fills the completion table and flips atomics. A request still owned by the
// kernel when its owner lets go is leaked on purpose rather than freed under a pending transfer.

#include "platform/usb/UsbIsoRequest.h"

#include <libusb-1.0/libusb.h>

#include <atomic>
#include <cstdint>

namespace platform {

class LibusbIsoRequest : public UsbIsoRequest {
public:
    LibusbIsoRequest(int32_t maxPackets, int32_t maxPacketBytes);
    ~LibusbIsoRequest() override;

    // Fills and submits the transfer; false when libusb refused it.
    bool submitTo(libusb_device_handle* handle, uint8_t endpoint, int32_t packets, int32_t packetBytes,
                  std::atomic<int32_t>& inFlight);
    void cancel();

    // libusb's completion word for libusb_handle_events_timeout_completed.
    int* completionWord() { return &completed_; }
    enum Outcome : int32_t { None, Good, Bad };
    // The outcome of the latest completion, taken once.
    Outcome takeOutcome() { return static_cast<Outcome>(outcome_.exchange(None, std::memory_order_acq_rel)); }
    bool valid() const { return transfer_ != nullptr; }

private:
    static void LIBUSB_CALL onDone(libusb_transfer* transfer);

    libusb_transfer* transfer_;
    int completed_ = 0;
    std::atomic<int32_t> outcome_{None};
    std::atomic<int32_t>* inFlight_ = nullptr;
};

} // namespace platform
