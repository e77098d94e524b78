#pragma once
// The one MIDI device ("WinMidi", kind 1): every input and output port of the MIDI system. A
// "PortDescription" write opens and closes ports (its active byte); prime lets incoming messages through.
// Incoming short messages go into the manager's ring and to the MIDI input function; system exclusive only to
// the function. Sending takes 3-byte messages to an output port.
//
// Threads. The control thread acquires, primes, sets ports and sends; the MIDI system's one input thread
// calls putShortMessage and putSysex (so the ring has one writer); the streaming flag is an atomic.

#include "ab/src/BackendDevice.h"
#include "ab/src/DeviceProperties.h"
#include "ab/src/midi/MidiPorts.h"
#include "platform/midi/MidiSystemApi.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class WinMidiDevice : public BackendDevice {
public:
    explicit WinMidiDevice(std::shared_ptr<platform::midi::MidiSystem> system);
    ~WinMidiDevice() override;

    int sendMidi(const MidiEventRecord* record) override { return send(record); }
    int send(const MidiEventRecord* record);
    AbStatus acquire(bool on) override;
    bool isAcquired() const override { return acquired_; }
    AbStatus prime(bool on) override;
    bool isPrimed() const override { return streaming_.load(std::memory_order_acquire); }

    // The input ports' hand-over (the MIDI input thread).
    void putShortMessage(const MidiInPort& port, const uint8_t* bytes, int length, uint32_t timeMs);
    void putSysex(const MidiInPort& port, const uint8_t* data, int length);

    int inputCount() const { return static_cast<int>(inputs_.size()); }
    int outputCount() const { return static_cast<int>(outputs_.size()); }

private:
    class Ports : public DevicePorts {
    public:
        explicit Ports(WinMidiDevice& device) : device_(device) {}
        int portCount(bool output) const override;
        void describePort(bool output, int index, AudioPortInfo& record) const override;
        AbStatus applyPort(bool output, int index, const AudioPortInfo& record, PortFields fields) override;

    private:
        WinMidiDevice& device_;
    };

    void registerProperties();

    std::shared_ptr<platform::midi::MidiSystem> system_;
    std::string name_ = "WinMidi";
    std::vector<std::unique_ptr<MidiInPort>> inputs_;
    std::vector<std::unique_ptr<MidiOutPort>> outputs_;
    bool acquired_ = false;
    std::atomic<bool> streaming_{false};
    Ports ports_{*this};
};
