#pragma once
// A simulated USB bus for the tests and for running the program without the hardware: loader devices that
// are only present, and audio channels (SimUsbChannel) that stream. Devices are added before the bus is
// used and live as long as it; restarting a loader can bring the channels up, as loading firmware would.
// Any thread.

#include "platform/usb/SimUsbChannel.h"
#include "platform/usb/SimUsbClock.h"
#include "platform/usb/UsbHost.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class SimUsbBus : public UsbHost {
public:
    explicit SimUsbBus(SimUsbClock::Kind clock = SimUsbClock::Kind::Real) : clock_(clock) {}

    void addLoader(UsbDeviceId id, bool present = true);
    // signal and sink are not owned; null plays silence and drops the output.
    SimUsbChannel& addChannel(UsbDeviceId id, SimUsbSignal* signal, SimUsbSink* sink, bool present = true);
    SimUsbChannel* channel(UsbDeviceId id);

    void setLoaderPresent(UsbDeviceId id, bool present);
    // Whether a loader restart plugs in every channel (its firmware loads).
    void setChannelsAppearOnRestart(bool appear) { channelsAppear_.store(appear); }
    int32_t restarts() const { return restarts_.load(); }

    bool isPresent(UsbDeviceId id) override;
    bool restart(UsbDeviceId id) override;
    std::unique_ptr<UsbDevice> open(UsbDeviceId id) override;
    std::unique_ptr<UsbIsoRequest> makeIsoRequest(int32_t maxPackets, int32_t maxPacketBytes) override;
    void pause(uint32_t milliseconds) override { clock_.pass(milliseconds); }

    SimUsbClock& clock() { return clock_; }

private:
    struct Loader {
        UsbDeviceId id;
        bool present = true;
    };

    Loader* loader(UsbDeviceId id);

    SimUsbClock clock_;
    std::mutex lock_; // guards the loaders' presence
    std::vector<Loader> loaders_;
    std::vector<std::unique_ptr<SimUsbChannel>> channels_;
    std::atomic<bool> channelsAppear_{false};
    std::atomic<int32_t> restarts_{0};
};

} // namespace platform
