/*
 * Carries a handle's calls to the shared channel. Configuration, control requests and submissions
 * are tagged with the generation the handle was opened under, which lets the channel tell a
 * current handle from an ended one. A pipe's submit notes accepted requests in flight_, and abort,
 * also run on destruction, cancels what is noted there.
 */
#include "platform/usb/SimUsbDevice.h"

namespace platform {

bool SimUsbDevice::configure(uint8_t configIndex, const UsbAlternate* settings, int32_t count) {
    return channel_.configure(generation_, configIndex, settings, count);
}

bool SimUsbDevice::controlOut(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                              const uint8_t* data, uint16_t length) {
    SimControlRequest record;
    record.requestType = requestType;
    record.request = request;
    record.value = value;
    record.index = index;
    record.data.assign(data, data + length);
    return channel_.control(generation_, record);
}

std::unique_ptr<UsbPipe> SimUsbDevice::bindPipe(uint8_t endpoint) {
    if (!channel_.hasEndpoint(endpoint) || !channel_.alive(generation_)) return nullptr;
    return std::make_unique<SimUsbPipe>(channel_, generation_, channel_.isInput(endpoint));
}

SimUsbPipe::~SimUsbPipe() {
    abort();
}

bool SimUsbPipe::submit(UsbIsoRequest& request, int32_t packets, int32_t packetBytes) {
    auto* own = dynamic_cast<SimIsoRequest*>(&request);
    // A request made by another back-end fails the cast and is refused, as is a layout beyond the
    // request's own room.
    if (!own || packets < 1 || packets > own->maxPackets() || packetBytes < 1 ||
        packetBytes > own->maxPacketBytes())
        return false;
    if (!channel_.submit(generation_, *own, input_, packets, packetBytes)) return false;
    // A resubmitted request keeps its slot, so abort cancels it only once.
    for (auto& slot : flight_)
        if (slot == own) return true;
    // A slot whose request has come back counts as free.
    for (auto& slot : flight_)
        if (!slot || !slot->busy()) {
            slot = own;
            break;
        }
    return true;
}

UsbWait SimUsbPipe::wait(UsbIsoRequest& request, uint32_t timeoutMs) {
    auto* own = dynamic_cast<SimIsoRequest*>(&request);
    return own ? channel_.wait(*own, timeoutMs) : UsbWait::Failed;
}

bool SimUsbPipe::abort() {
    for (auto* request : flight_)
        if (request) channel_.cancel(*request);
    flight_.fill(nullptr);
    // This must follow the cancellations, because restartStream expects none of the direction's
    // requests to be in flight.
    channel_.restartStream(input_);
    return true;
}

} // namespace platform
