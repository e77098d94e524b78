#pragma once
// The simulated MIDI device: the one device of the MIDI kind, named "WinMidi" like the system's, gathering
// the simulated MIDI system's input and output ports. Acquire makes the ports (all closed); a
// "PortDescription" write opens and closes them (its active byte); prime lets incoming messages through. An
// incoming short message goes into the manager's ring and to the MIDI input function; a system-exclusive one
// only to the function. Sending takes 3-byte messages to an open output port.
//
// Threads: the control thread acquires, primes, sets ports and sends; the simulated system's receive (the
// MIDI input thread) delivers under the system's lock, which the control thread's state changes take too.

#include "ab/src/BackendDevice.h"
#include "ab/src/DeviceProperties.h"

#include <cstdint>
#include <string>
#include <vector>

class SimMidiDevice : public BackendDevice {
public:
    SimMidiDevice();
    ~SimMidiDevice() override;

    int sendMidi(const MidiEventRecord* record) override;
    AbStatus acquire(bool on) override;
    bool isAcquired() const override { return acquired_; }
    AbStatus prime(bool on) override;
    bool isPrimed() const override { return streaming_; }

    // The driver's delivery of one message on an input port (under the system's lock); false when it is not
    // taken.
    bool deliver(int port, const uint8_t* bytes, int length, uint32_t timeMs);

private:
    class Ports : public DevicePorts {
    public:
        int portCount(bool output) const override;
        void describePort(bool output, int index, AudioPortInfo& record) const override;
        AbStatus applyPort(bool output, int index, const AudioPortInfo& record, PortFields fields) override;

        std::vector<std::string> inputNames, outputNames;
        std::vector<bool> inputOpen, outputOpen;
    };

    Ports ports_;
    bool acquired_ = false;
    bool streaming_ = false;
};
