/*
 * Keeps one block of packet bytes and two parallel result tables, sized once for the maximum so
 * that a new layout allocates nothing.
 */
#include "platform/usb/UsbIsoRequest.h"

#include <cstring>

namespace platform {

// Limits below 1 become 1, and the trailing () zeroes each array.
UsbIsoRequest::UsbIsoRequest(int32_t maxPackets, int32_t maxPacketBytes)
    : maxPackets_(maxPackets > 0 ? maxPackets : 1), maxPacketBytes_(maxPacketBytes > 0 ? maxPacketBytes : 1),
      data_(new uint8_t[static_cast<size_t>(maxPackets_) * maxPacketBytes_]()),
      status_(new int32_t[maxPackets_]()), actual_(new int32_t[maxPackets_]()) {}

UsbIsoRequest::~UsbIsoRequest() = default;

void UsbIsoRequest::setLayout(int32_t packets, int32_t packetBytes) {
    packets_ = packets;
    packetBytes_ = packetBytes;
    // Clears the whole table, so no result of a longer earlier submission remains.
    for (int32_t k = 0; k < maxPackets_; ++k) {
        status_[k] = 0;
        actual_[k] = 0;
    }
}

void UsbIsoRequest::setPacketResult(int32_t k, int32_t status, int32_t actualLength) {
    if (k < 0 || k >= maxPackets_) return;
    status_[k] = status;
    actual_[k] = actualLength;
}

} // namespace platform
