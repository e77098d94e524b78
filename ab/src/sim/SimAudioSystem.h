#pragma once
// The simulated sound hardware (SELVANECX_AUDIO=sim): which audio devices a new device manager finds, how
// their blocks are paced, and the sound cards alive now, so that tests can drive them. Each device is the
// real back-end of its family ("DS ": DirectSoundDevice, "MME ": MmeDevice) over a simulated system layer.
//
// Pacing. RealClock: the layer plays at the pace of the monotonic clock, as a sound card would, and the
// back-end's own thread runs a block every blockFrames / rate seconds. OnCommand: the layer stands still and
// the back-end's thread runs a block only when a test asks (SimAudioDevice::runBlocks), so tests see exactly
// the blocks they ask for.
//
// Any thread; one lock guards the configuration and the table of live cards. The configuration is read when
// a manager enumerates.

#include "ab/src/PropertyRecords.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class SimAudioDevice;

enum class SimPacing { RealClock, OnCommand };

struct SimAudioDeviceSpec {
    std::string name;                           // the device name, with its family's prefix ("DS ", "MME ")
    int32_t driverType = DriverTypeDirectSound; // the back-end: DirectSound or MultiMedia
    int outputs = 2;                            // output channels (DirectSound: 2, or 4 where 4 or more)
    std::vector<std::string> captureDevices;    // names of the capture devices it offers
    int captureChannels = 2;                    // input channels of each capture device (MultiMedia)
    std::vector<int32_t> rates; // the rates the card takes (MultiMedia; DirectSound: its list)
};

class SimAudioSystem {
public:
    static SimAudioSystem& instance();

    // A DirectSound-like device first ("DS Simulated Output"), then an MME-like one ("MME Simulated Output"),
    // each with one stereo capture device; paced by the real clock.
    static std::vector<SimAudioDeviceSpec> defaultDevices();

    // The devices the next manager finds.
    void setDevices(std::vector<SimAudioDeviceSpec> devices);
    std::vector<SimAudioDeviceSpec> devices() const;
    // For devices enumerated from now on.
    void setPacing(SimPacing pacing);
    SimPacing pacing() const;
    // Back to the default devices and the real clock.
    void reset();

    // The live card of that name, or null. The pointer is good while the device manager lives.
    SimAudioDevice* findDevice(std::string_view name) const;

    // The cards' own registration.
    void attach(SimAudioDevice* device);
    void detach(SimAudioDevice* device);

private:
    SimAudioSystem();

    mutable std::mutex lock_;
    std::vector<SimAudioDeviceSpec> devices_;
    SimPacing pacing_ = SimPacing::RealClock;
    std::vector<SimAudioDevice*> live_;
};
