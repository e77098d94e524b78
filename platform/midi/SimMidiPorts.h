#pragma once
// Simulated MIDI ports for tests: named input and output ports; the test plays the driver's input thread
// (short messages, system exclusive in chunks, messages that arrive while a port opens) and reads what was
// sent. The callbacks run on the test's thread.

#include "platform/midi/MidiSystemApi.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace platform::midi {

class SimMidiPorts : public MidiSystem {
public:
    SimMidiPorts(std::vector<std::string> inputs, std::vector<std::string> outputs);

    void setTime(uint32_t ms) { now_ = ms; }
    // The next n opens of an input port see a message arrive while they open.
    void setBusyOpens(int n) { busyOpens_ = n; }
    void setOpenRefused(bool refused) { refused_ = refused; }
    // A short message (bytes packed from the low byte) on an input port, stamped ms since its start.
    bool sendShort(int port, uint32_t packed, uint32_t timestamp);
    // System-exclusive bytes on an input port, as the driver hands them: into the queued buffers, each
    // returned when full or at 0xF7.
    bool sendSysex(int port, const std::vector<uint8_t>& bytes);
    // Messages sent to output ports: (port, packed).
    const std::vector<std::pair<int, uint32_t>>& sent() const { return sent_; }
    int opens() const { return opens_; }
    bool inputOpen(int port) const;

    int inCount() override { return static_cast<int>(inputs_.size()); }
    bool inName(int index, std::string& name) override;
    int outCount() override { return static_cast<int>(outputs_.size()); }
    bool outName(int index, std::string& name) override;
    MidiResult openIn(int index, MidiInProc proc, void* instance, std::unique_ptr<MidiIn>& out) override;
    MidiResult openOut(int index, std::unique_ptr<MidiOut>& out) override;
    uint32_t timeGetTime() override { return now_; }
    void sleepMilliseconds(uint32_t) override {}

    struct Port {
        MidiInProc proc = nullptr;
        void* instance = nullptr;
        bool open = false;
        bool started = false;
        std::deque<MidiHeader*> headers;
    };
    Port& port(int index) { return ports_[static_cast<size_t>(index)]; }
    void recordSent(int port, uint32_t message) { sent_.emplace_back(port, message); }

private:
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
    std::vector<Port> ports_;
    std::vector<std::pair<int, uint32_t>> sent_;
    uint32_t now_ = 1;
    int busyOpens_ = 0;
    int opens_ = 0;
    bool refused_ = false;
};

} // namespace platform::midi
