#pragma once
// Test doubles of the device layer: a device that records what it is asked, a family made of such devices,
// a client that records its blocks and MIDI, and a fixture that runs the device manager over the simulated
// sound cards with blocks that run on command.

#include "ab/src/AudioClient.h"
#include "ab/src/BackendDevice.h"
#include "ab/src/BackendFamily.h"
#include "ab/src/MidiEvent.h"
#include "ab/src/sim/SimAudioDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// A device whose open, start and property calls go into a shared log. Properties: "DeviceName"; "Value", a
// scalar that needs the device open; "Reshape", a setter that reopens the device around its change (also
// while it is closed).
class FakeDevice : public BackendDevice {
public:
    FakeDevice(int32_t kind, std::string name, std::vector<std::string>* log);
    ~FakeDevice() override;

    int sendMidi(const MidiEventRecord* record) override;
    AbStatus acquire(bool on) override;
    bool isAcquired() const override { return acquired_; }
    AbStatus prime(bool on) override;
    bool isPrimed() const override { return primed_; }

    AbStatus acquireResult = AbOk;
    AbStatus openResult = AbOk;  // acquire (true) only: the device stays closed
    AbStatus startResult = AbOk; // prime (true) only: the device stays stopped
    int32_t value = 0;
    std::vector<MidiEventRecord> sent;

private:
    void note(const std::string& text) {
        if (log_) log_->push_back(name_ + ": " + text);
    }

    std::string name_;
    std::vector<std::string>* log_;
    bool acquired_ = false;
    bool primed_ = false;
};

// A family that hands out the devices a test made (in order), once.
class ListFamily : public BackendFamily {
public:
    void enumerate(const EnumerationContext&, DeviceList& devices) override;
    DeviceList devices;
};

// Installs a factory that returns the given families (made afresh by the function for every manager).
void useFamilies(std::function<BackendFamilies()> make);

// A client that writes a constant to each of its output channels (0.25 x (channel + 1), through the engine's
// routing) and records the frames of every call, its inputs and its MIDI.
class RecordingClient : public AudioClient {
public:
    explicit RecordingClient(std::set<int> rates = {44100}, int outputs = 2, int inputs = 0)
        : rates_(std::move(rates)), outputs_(outputs), inputs_(inputs) {}

    void process(float* const* inputs, float* const* outputs, int inCount, int outCount, int frames) override;
    bool supportsSampleRate(float rate) override { return rates_.count(static_cast<int>(rate)) > 0; }
    void getInputChannelName(int channel, std::string& name) override {
        name = "In " + std::to_string(channel);
    }
    void getOutputChannelName(int channel, std::string& name) override {
        name = "Out " + std::to_string(channel);
    }
    int inputChannelCount() override { return inputs_; }
    int outputChannelCount() override { return outputs_; }
    void sampleRateChanged(float rate) override { toldRates.push_back(static_cast<int>(rate)); }
    void onShortMessage(const MidiEvent* event) override;
    void onSysex(const MidiEvent* event) override;

    static float level(int channel) { return 0.25f * static_cast<float>(channel + 1); }

    // Written on the device and MIDI threads; read by the test once the blocks it ran have completed.
    std::vector<int> calls;
    std::vector<float> firstInputs; // the first sample of input channel 0 of every call
    std::vector<MidiEvent> blockEvents;
    std::vector<int> blockEventOffsets;
    std::vector<int> toldRates;
    bool readMidi = false;

    std::mutex midiLock;
    std::vector<MidiEvent> shortMessages;
    std::vector<std::vector<uint8_t>> sysex;

private:
    std::set<int> rates_;
    int outputs_;
    int inputs_;
};

// The first samples of each port of every block a simulated device played.
class BlockRecorder : public SimBlockObserver {
public:
    void fillInputs(AudioIoBlock& block, int64_t blockIndex) override;
    void blockDone(const AudioIoBlock& block, int64_t blockIndex) override;

    float inputLevel = 0.0f; // written into every input before the callback
    std::vector<int> frames;
    std::vector<std::vector<int>> ports;    // output ports of each block
    std::vector<std::vector<float>> firsts; // the first sample of each output buffer
    std::vector<std::vector<float>> lasts;  // the last sample of each output buffer
};

// The device manager over the simulated families with on-command pacing; every engine numbered from 0.
class SimDevicesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The live simulated device of that name (the manager must exist).
    SimAudioDevice& simDevice(const std::string& name);
    // The handle of the device of that name in the manager's lists, or -1.
    static DeviceHandle handleOf(const std::string& name);
};
