// The simulated driver families: the MIDI device first, then the sound cards of the simulated system in the
// order it lists them (a looping-buffer "DS " one first), each the real back-end over a simulated system
// layer of its own, as the device manager enumerates.

#include "ab/src/BackendFamily.h"
#include "ab/src/sim/SimAudioDevice.h"
#include "ab/src/sim/SimMidiDevice.h"

namespace {

class SimMidiFamily : public BackendFamily {
public:
    void enumerate(const EnumerationContext&, DeviceList& devices) override {
        devices.push_back(std::make_unique<SimMidiDevice>());
    }
};

} // namespace

BackendFamilies simulatedBackendFamilies() {
    BackendFamilies families;
    families.push_back(std::make_unique<SimMidiFamily>());
    families.push_back(simulatedAudioFamily());
    return families;
}
