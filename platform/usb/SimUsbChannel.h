#pragma once
// One simulated USB audio device: an isochronous input stream that plays a signal at a set rate (44.1
// frames a millisecond unless told otherwise, packet by packet), an output stream handed to a sink, control
// requests and configurations recorded, and the faults a real device shows, injected on request. Requests
// complete by the bus clock: an input request of n packets is due n ms after the previous one ends (or
// after its submission when the stream was idle). Made by SimUsbBus and living as long as it; the test
// controls and records may be used from any thread; one lock guards all of it.

#include "platform/usb/SimIsoRequest.h"
#include "platform/usb/SimUsbClock.h"
#include "platform/usb/SimUsbSignal.h"
#include "platform/usb/UsbDevice.h"
#include "platform/usb/UsbDeviceId.h"
#include "platform/usb/UsbPipe.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

struct SimControlRequest {
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    std::vector<uint8_t> data;
};

class SimUsbChannel {
public:
    struct Endpoints {
        uint8_t input = 0x85;
        uint8_t output = 0x04;
    };

    SimUsbChannel(SimUsbClock& clock, UsbDeviceId id, Endpoints endpoints, SimUsbSignal* signal,
                  SimUsbSink* sink);

    UsbDeviceId id() const { return id_; }

    // Unplugging ends every open handle: their requests fail and their calls are refused.
    void setPresent(bool present);
    bool present() const;
    // Like a re-plug: open handles end, the device stays present.
    void restart();

    // Faults, each for the next count occasions. A spoiled input packet's signal is lost with it.
    void failWaits(int32_t count);       // input waits report a failed transfer
    void failPackets(int32_t count);     // input packets carry an error status and no data
    void oversizePackets(int32_t count); // input packets report far more bytes than their room
    void refuseSubmits(int32_t count);   // submissions in either direction are refused
    void holdOutput(int32_t count);      // output requests stay busy until their pipe is aborted
    // A stalled device completes no input request until it is released.
    void setStalled(bool stalled);
    // Input frames per millisecond (0 .. 56).
    void setInputRate(double framesPerMs);

    // Records.
    std::vector<SimControlRequest> controlRequests() const;
    int32_t configurations() const;
    std::vector<UsbAlternate> lastAlternates() const;
    uint8_t lastConfigIndex() const;
    int64_t inputFrames() const;
    int64_t outputPackets() const;
    int32_t minOutputPacketBytes() const;
    int32_t maxOutputPacketBytes() const;
    int32_t inputAborts() const;
    int32_t outputAborts() const;

    // For the simulated device and its pipes.
    bool alive(uint32_t generation) const;
    bool openHandle(uint32_t& generation) const;
    bool hasEndpoint(uint8_t endpoint) const;
    bool isInput(uint8_t endpoint) const { return endpoint == endpoints_.input; }
    bool configure(uint32_t generation, uint8_t configIndex, const UsbAlternate* settings, int32_t count);
    bool control(uint32_t generation, const SimControlRequest& request);
    bool submit(uint32_t generation, SimIsoRequest& request, bool input, int32_t packets,
                int32_t packetBytes);
    UsbWait wait(SimIsoRequest& request, uint32_t timeoutMs);
    bool busy(const SimIsoRequest& request) const;
    void cancel(SimIsoRequest& request);
    // The stream of that direction starts afresh (its requests were all cancelled).
    void restartStream(bool input);

private:
    static constexpr uint64_t kPacketNs = 1000000;

    bool deadLocked(const SimIsoRequest& request) const;
    bool busyLocked(const SimIsoRequest& request) const;
    void fillInputLocked(SimIsoRequest& request);
    void sendOutputLocked(SimIsoRequest& request);
    UsbWait finishLocked(SimIsoRequest& request);

    SimUsbClock& clock_;
    const UsbDeviceId id_;
    const Endpoints endpoints_;
    SimUsbSignal* const signal_;
    SimUsbSink* const sink_;

    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool present_ = true;
    uint32_t generation_ = 1;
    bool stalled_ = false;
    int32_t failWaits_ = 0;
    int32_t failPackets_ = 0;
    int32_t oversizePackets_ = 0;
    int32_t refuseSubmits_ = 0;
    int32_t holdOutput_ = 0;
    int64_t rateMilli_ = 44100; // thousandths of a frame per packet
    int64_t rateAccumulator_ = 0;
    uint64_t inputNextNs_ = 0;
    uint64_t outputNextNs_ = 0;

    std::vector<SimControlRequest> controls_;
    int32_t configurations_ = 0;
    uint8_t lastConfigIndex_ = 0;
    std::vector<UsbAlternate> lastAlternates_;
    int64_t inputFrames_ = 0;
    int64_t outputPackets_ = 0;
    int32_t minOutputBytes_ = 0;
    int32_t maxOutputBytes_ = 0;
    int32_t inputAborts_ = 0;
    int32_t outputAborts_ = 0;
};

} // namespace platform
