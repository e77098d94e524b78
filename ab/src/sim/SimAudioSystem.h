#pragma once
// The simulated sound hardware (SELVANECX_AUDIO=sim): which audio devices a new device manager finds, how
// their blocks are paced, and the devices alive now, so that tests can drive them.
//
// Pacing. RealClock: a primed device runs its blocks on its own thread at the pace of the monotonic clock,
// one block every blockFrames / rate seconds, as a sound card would. OnCommand: the device's thread runs a
// block only when a test asks (SimAudioDevice::runBlocks), so tests see exactly the blocks they ask for.
//
// Any thread; one lock guards the configuration and the table of live devices. The configuration is read
// when a manager enumerates and when a device is primed.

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
    int32_t driverType = DriverTypeDirectSound; // DirectSound or MultiMedia behaviour of the properties
    int outputs = 2;                            // output channels (ports)
    std::vector<std::string> captureDevices;    // names of the capture devices it offers
    int captureChannels = 2;                    // input channels of each capture device
    std::vector<int32_t> rates;                 // "SampleRateList"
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
    // For devices primed from now on.
    void setPacing(SimPacing pacing);
    SimPacing pacing() const;
    // Back to the default devices and the real clock.
    void reset();

    // The live device of that name, or null. The pointer is good while the device manager lives.
    SimAudioDevice* findDevice(std::string_view name) const;

    // The devices' own registration.
    void attach(SimAudioDevice* device);
    void detach(SimAudioDevice* device);

private:
    SimAudioSystem();

    mutable std::mutex lock_;
    std::vector<SimAudioDeviceSpec> devices_;
    SimPacing pacing_ = SimPacing::RealClock;
    std::vector<SimAudioDevice*> live_;
};
