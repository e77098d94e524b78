// The simulated driver families: the MIDI device first, then the sound cards of the simulated system in the
// order it lists them (a DirectSound-like one first), as the device manager enumerates.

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

class SimAudioFamily : public BackendFamily {
public:
    void enumerate(const EnumerationContext&, DeviceList& devices) override {
        for (const SimAudioDeviceSpec& spec : SimAudioSystem::instance().devices())
            devices.push_back(std::make_unique<SimAudioDevice>(spec));
    }
};

} // namespace

BackendFamilies simulatedBackendFamilies() {
    BackendFamilies families;
    families.push_back(std::make_unique<SimMidiFamily>());
    families.push_back(std::make_unique<SimAudioFamily>());
    return families;
}
