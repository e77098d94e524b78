// The simulated driver families: the MIDI device first, then the sound cards of the simulated system in the
// order it lists them (a looping-buffer "DS " one first), each the real back-end over a simulated system
// layer of its own, as the device manager enumerates.

#include "ab/src/BackendFamily.h"
#include "ab/src/sim/SimAudioDevice.h"
#include "ab/src/midi/WinMidiFamily.h"
#include "ab/src/sim/SimMidiLayer.h"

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
    return families;
}
