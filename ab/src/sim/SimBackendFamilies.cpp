// The simulated driver families, each the real back-end over a simulated system layer: the MIDI device
// first, then the sound cards of the simulated system in the order it lists them (a looping-buffer "DS " one
// first), then one ASIO driver. Unlike the machine's order, ASIO comes last: the first sound card of the
// simulated system stays its "DS " device.

#include "ab/src/BackendFamily.h"
#include "ab/src/asio/AsioFamily.h"
#include "ab/src/midi/WinMidiFamily.h"
#include "ab/src/sim/SimAudioDevice.h"
#include "ab/src/sim/SimMidiLayer.h"
#include "platform/audio/SimAsioDriver.h"

namespace {

// The MIDI device over a layer of its own, which it alone holds: the layer goes with the device.
class SimMidiFamily : public BackendFamily {
public:
    void enumerate(const EnumerationContext& context, DeviceList& devices) override {
        auto layer = std::make_shared<SimMidiLayer>();
        const size_t first = devices.size();
        winMidiFamily(layer)->enumerate(context, devices);
        if (devices.size() > first) layer->setDevice(devices[first].get());
    }
};

} // namespace

BackendFamilies simulatedBackendFamilies() {
    BackendFamilies families;
    families.push_back(std::make_unique<SimMidiFamily>());
    families.push_back(simulatedAudioFamily());
    // Stereo in and out, 256-frame buffers switched at the pace of the real clock.
    platform::asio::SimAsioSpec asio;
    asio.bufferFrames = 256;
    asio.threaded = true;
    asio.realClock = true;
    auto drivers = std::make_shared<platform::asio::SimAsioDriverList>();
    drivers->add("Simulated ASIO", asio);
    families.push_back(asioFamily(drivers));
    return families;
}
