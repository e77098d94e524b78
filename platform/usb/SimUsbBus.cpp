/*
 * Routes host calls by device id to a streaming channel or, failing that, to a loader entry.
 * Channels guard their own state; lock_ covers the loaders. The channel list is read without a
 * lock, which holds only because it is filled before the bus is used.
 */
#include "platform/usb/SimUsbBus.h"

#include "platform/usb/SimUsbDevice.h"

namespace platform {

void SimUsbBus::addLoader(UsbDeviceId id, bool present) {
    std::lock_guard<std::mutex> hold(lock_);
    loaders_.push_back({id, present});
}

SimUsbChannel& SimUsbBus::addChannel(UsbDeviceId id, SimUsbSignal* signal, SimUsbSink* sink, bool present) {
    channels_.push_back(
        std::make_unique<SimUsbChannel>(clock_, id, SimUsbChannel::Endpoints{}, signal, sink));
    channels_.back()->setPresent(present);
    // Channels are held by pointer, so this reference stays valid when the vector grows.
    return *channels_.back();
}

SimUsbChannel* SimUsbBus::channel(UsbDeviceId id) {
    for (auto& channel : channels_)
        if (channel->id() == id) return channel.get();
    return nullptr;
}

// The caller holds lock_ and keeps it while using the returned pointer.
SimUsbBus::Loader* SimUsbBus::loader(UsbDeviceId id) {
    for (auto& loader : loaders_)
        if (loader.id == id) return &loader;
    return nullptr;
}

void SimUsbBus::setLoaderPresent(UsbDeviceId id, bool present) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Loader* l = loader(id)) l->present = present;
}

bool SimUsbBus::isPresent(UsbDeviceId id) {
    if (SimUsbChannel* c = channel(id)) return c->present();
    std::lock_guard<std::mutex> hold(lock_);
    const Loader* l = loader(id);
    return l && l->present;
}

// Restarting a channel makes its open handles stale and is not counted in restarts_. Restarting a
// loader is counted and may plug in the channels; the loader itself stays present.
bool SimUsbBus::restart(UsbDeviceId id) {
    if (SimUsbChannel* c = channel(id)) {
        if (!c->present()) return false;
        c->restart();
        return true;
    }
    {
        // The lock covers just the presence check and is released before the channels take their
        // own locks.
        std::lock_guard<std::mutex> hold(lock_);
        const Loader* l = loader(id);
        if (!l || !l->present) return false;
    }
    restarts_.fetch_add(1);
    if (channelsAppear_.load())
        for (auto& c : channels_)
            c->setPresent(true);
    return true;
}

std::unique_ptr<UsbDevice> SimUsbBus::open(UsbDeviceId id) {
    SimUsbChannel* c = channel(id);
    uint32_t generation = 0;
    // Loaders cannot be opened, so their ids give null. The generation ties the new device to this
    // plug-in period; after a restart or unplug its calls are refused.
    if (!c || !c->openHandle(generation)) return nullptr;
    return std::make_unique<SimUsbDevice>(*c, generation);
}

std::unique_ptr<UsbIsoRequest> SimUsbBus::makeIsoRequest(int32_t maxPackets, int32_t maxPacketBytes) {
    return std::make_unique<SimIsoRequest>(maxPackets, maxPacketBytes);
}

} // namespace platform
