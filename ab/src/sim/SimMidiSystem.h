#pragma once
// The simulated MIDI system (SELVANECX_AUDIO=sim): the input and output ports a new device manager's MIDI
// device finds, the driver side of those ports for tests, and a log of what was sent. The MIDI device is the
// real back-end (WinMidiDevice) over a simulated layer (SimMidiLayer.h).
//
// receive() is the driver's input thread: the calling thread delivers the message through the layer into
// the MIDI device (ring and input function) before it returns, so one thread at a time should play that part
// (the lock makes it so). A message arrives only on an open input port of a streaming MIDI device; system
// exclusive (0xF0 ... 0xF7) goes to the input function only, active sensing (0xFE) is dropped.
//
// Any thread; a recursive lock guards the ports, the live layer and the delivery; another guards the log.

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

class SimMidiLayer;

struct SimMidiSent {
    int port = 0;
    uint8_t bytes[3] = {};
};

class SimMidiSystem {
public:
    static SimMidiSystem& instance();

    // One input port "Simulated MIDI In" and one output port "Simulated MIDI Out".
    static std::vector<std::string> defaultInputs();
    static std::vector<std::string> defaultOutputs();

    // The ports the next manager's MIDI device finds.
    void setPorts(std::vector<std::string> inputs, std::vector<std::string> outputs);
    std::vector<std::string> inputPorts() const;
    std::vector<std::string> outputPorts() const;
    // Back to the default ports, with an empty log.
    void reset();

    // One message on input port `port`, stamped timeMs on the layer's millisecond clock (a stamp later than
    // now is taken as now). False when it was not delivered (no streaming device, port closed, no bytes).
    bool receive(int port, const uint8_t* bytes, int length, uint32_t timeMs);
    // The same, stamped now.
    bool receive(int port, std::initializer_list<uint8_t> bytes);

    // The messages the MIDI device sent, oldest first.
    std::vector<SimMidiSent> sent() const;
    void clearSent();

    // The layer's own part.
    void attach(SimMidiLayer* layer);
    void detach(SimMidiLayer* layer);
    void recordSent(int port, const uint8_t* bytes);
    std::recursive_mutex& deliveryLock() { return lock_; }

private:
    SimMidiSystem();

    mutable std::recursive_mutex lock_;
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
    SimMidiLayer* layer_ = nullptr;
    mutable std::mutex sentLock_;
    std::vector<SimMidiSent> sent_;
};
