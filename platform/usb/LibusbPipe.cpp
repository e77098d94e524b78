/*
 * Streams isochronous requests on one endpoint: submit records the request in flight_ and starts
 * it, wait handles device events until it is done. abort uses flight_ to find what must be
 * cancelled and reaped, and both the destructor and reset rely on it.
 */
#include "platform/usb/LibusbPipe.h"

#include "platform/clock/MonotonicClock.h"

namespace platform {

namespace {

uint64_t nowMs() {
    return monotonicNanoseconds() / 1000000u;
}

} // namespace

LibusbPipe::~LibusbPipe() {
    abort();
}

void LibusbPipe::remember(LibusbIsoRequest* request) {
    for (auto& slot : flight_)
        if (slot == request) return;
    // A slot whose request is no longer busy can be reused, since abort has nothing left to cancel
    // there.
    for (auto& slot : flight_)
        if (!slot || !slot->busy()) {
            slot = request;
            return;
        }
}

bool LibusbPipe::anyBusy() const {
    for (auto* request : flight_)
        if (request && request->busy()) return true;
    return false;
}

bool LibusbPipe::submit(UsbIsoRequest& request, int32_t packets, int32_t packetBytes) {
    auto* own = dynamic_cast<LibusbIsoRequest*>(&request);
    if (!own || packets < 1 || packets > own->maxPackets() || packetBytes < 1 ||
        packetBytes > own->maxPacketBytes())
        return false;
    remember(own);
    return own->submitTo(device_.handle(), endpoint_, packets, packetBytes, device_.inFlight());
}

UsbWait LibusbPipe::wait(UsbIsoRequest& request, uint32_t timeoutMs) {
    auto* own = dynamic_cast<LibusbIsoRequest*>(&request);
    if (!own) return UsbWait::Failed;
    const uint64_t deadline = nowMs() + timeoutMs;
    // One pump may return after handling some other transfer's event, so busy is tested again and
    // the remaining time recomputed. With a timeout of 0, a busy request gives Pending without
    // handling events.
    while (own->busy()) {
        const uint64_t now = nowMs();
        if (now >= deadline) return UsbWait::Pending;
        device_.pump(static_cast<uint32_t>(deadline - now), own->completionWord());
    }
    // The outcome is taken once, so a second wait without a new submit returns Failed, as does a
    // cancelled transfer.
    return own->takeOutcome() == LibusbIsoRequest::Good ? UsbWait::Completed : UsbWait::Failed;
}

bool LibusbPipe::abort() {
    for (auto* request : flight_)
        if (request) request->cancel();
    const uint64_t deadline = nowMs() + kReapMs;
    int none = 0;
    // Cancelled transfers come back through onDone, which needs events handled. Slices of 10 ms
    // let the loop recheck often until kReapMs has passed.
    while (anyBusy() && nowMs() < deadline)
        device_.pump(10, &none);
    const bool reaped = !anyBusy();
    // If something is still busy the slots are kept, so a later abort can try again.
    if (reaped) flight_.fill(nullptr);
    return reaped;
}

bool LibusbPipe::reset() {
    const bool reaped = abort();
    libusb_clear_halt(device_.handle(), endpoint_);
    return reaped;
}

} // namespace platform
