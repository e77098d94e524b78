#pragma once
// The simulated MIDI system layer under the real MIDI back-end: the WinMidiDevice of the simulated system
// (SELVANECX_AUDIO=sim) is made over one of these, which gives it the simulated MIDI system's ports
// (SimMidiSystem) and carries what SimMidiSystem::receive delivers to its open input ports, as the driver's
// input thread would: short messages with their stamps in milliseconds since the port opened, system
// exclusive into the buffers the port queued. What the device sends to an output port goes to the system's
// log.
//
// Threads. The control thread opens, starts, stops, resets and closes ports; receive runs the port
// callbacks on the caller's thread (the MIDI input thread). Both hold the system's delivery lock, which is
// recursive: a callback queues its buffer again from inside a delivery.

#include "platform/midi/MidiSystemApi.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class BackendDevice;

class SimMidiLayer : public platform::midi::MidiSystem {
public:
    SimMidiLayer();
    ~SimMidiLayer() override;

    // The device made over this layer; its streaming decides whether a message is taken.
    void setDevice(const BackendDevice* device) { device_ = device; }

    // One message on input port `port` stamped timeMs on the program's millisecond clock (under the
    // system's delivery lock); false when it is not taken (device not streaming, port closed or not started,
    // active sensing, no buffer for system exclusive).
    bool deliver(int port, const uint8_t* bytes, int length, uint32_t timeMs);

    int inCount() override;
    bool inName(int index, std::string& name) override;
    int outCount() override;
    bool outName(int index, std::string& name) override;
    platform::midi::MidiResult openIn(int index, platform::midi::MidiInProc proc, void* instance,
                                      std::unique_ptr<platform::midi::MidiIn>& out) override;
    platform::midi::MidiResult openOut(int index, std::unique_ptr<platform::midi::MidiOut>& out) override;
    uint32_t timeGetTime() override;
    void sleepMilliseconds(uint32_t ms) override;

    struct Port {
        platform::midi::MidiInProc proc = nullptr;
        void* instance = nullptr;
        bool open = false;
        bool started = false;
        uint32_t openTime = 0;
        std::deque<platform::midi::MidiHeader*> headers;
    };
    Port& port(int index);

private:
    const BackendDevice* device_ = nullptr;
    std::vector<Port> ports_;
};
