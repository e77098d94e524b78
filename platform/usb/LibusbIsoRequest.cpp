/*
 * Runs one reusable libusb transfer through its cycle: submitTo marks it busy and hands it over,
 * onDone records the result and clears the mark. The busy flag decides who owns the memory, so
 * resubmitting, cancelling and destroying all check it first. The device's inFlight counter
 * follows the same cycle.
 */
#include "platform/usb/LibusbIsoRequest.h"

namespace platform {

LibusbIsoRequest::LibusbIsoRequest(int32_t maxPackets, int32_t maxPacketBytes)
    : UsbIsoRequest(maxPackets, maxPacketBytes), transfer_(libusb_alloc_transfer(this->maxPackets())) {}

LibusbIsoRequest::~LibusbIsoRequest() {
    // While busy, libusb still uses both the transfer and the buffer, so neither is freed.
    if (busy()) {
        abandonBuffer();
        return;
    }
    if (transfer_) libusb_free_transfer(transfer_);
}

bool LibusbIsoRequest::submitTo(libusb_device_handle* handle, uint8_t endpoint, int32_t packets,
                                int32_t packetBytes, std::atomic<int32_t>& inFlight) {
    if (!transfer_ || busy()) return false;
    setLayout(packets, packetBytes);
    // The final 0 means no timeout: the transfer ends by completing, failing or being cancelled.
    libusb_fill_iso_transfer(transfer_, handle, endpoint, data(), packets * packetBytes, packets, &onDone,
                             this, 0);
    libusb_set_iso_packet_lengths(transfer_, static_cast<unsigned>(packetBytes));
    completed_ = 0;
    outcome_.store(None, std::memory_order_relaxed);
    inFlight_ = &inFlight;
    // Counter and busy flag are set before submission because another thread handling events may
    // run onDone before libusb_submit_transfer returns. A refused transfer gets no callback, so
    // both are undone below.
    inFlight.fetch_add(1, std::memory_order_acq_rel);
    setBusy(true);
    if (libusb_submit_transfer(transfer_) == 0) return true;
    setBusy(false);
    inFlight.fetch_sub(1, std::memory_order_acq_rel);
    return false;
}

void LibusbIsoRequest::cancel() {
    // Cancelling only asks; the request stays busy until onDone reports it.
    if (transfer_ && busy()) libusb_cancel_transfer(transfer_);
}

void LIBUSB_CALL LibusbIsoRequest::onDone(libusb_transfer* transfer) {
    auto* self = static_cast<LibusbIsoRequest*>(transfer->user_data);
    const int32_t packets =
        transfer->num_iso_packets < self->maxPackets() ? transfer->num_iso_packets : self->maxPackets();
    for (int32_t k = 0; k < packets; ++k) {
        const libusb_iso_packet_descriptor& d = transfer->iso_packet_desc[k];
        // The shift by one keeps failures apart from the 0 of success: LIBUSB_TRANSFER_ERROR,
        // which is 1, is stored as 2.
        self->setPacketResult(k,
                              d.status == LIBUSB_TRANSFER_COMPLETED ? 0 : static_cast<int32_t>(d.status) + 1,
                              static_cast<int32_t>(d.actual_length));
    }
    // The outcome is published before busy is cleared, so a waiter that sees the request idle also
    // finds its result.
    self->outcome_.store(transfer->status == LIBUSB_TRANSFER_COMPLETED ? Good : Bad,
                         std::memory_order_release);
    self->completed_ = 1;
    self->inFlight_->fetch_sub(1, std::memory_order_acq_rel);
    // The owner may free the request as soon as this is seen: it is the last touch.
    self->setBusy(false);
}

} // namespace platform
