#pragma once
// MIDI ports over the ALSA sequencer: one sequencer client for the program. Input ports are the readable
// ports of the other clients, output ports the writable ones, named by their port names. Opening an input
// port makes a local port subscribed to it; one input thread (polling the sequencer and a stop eventfd)
// decodes the events of every open input port and calls its callback, system exclusive into the queued
// buffers. Without a sequencer (no /dev/snd/seq) there are no ports.

#include "platform/midi/MidiSystemApi.h"

#include <memory>

namespace platform::midi {

class AlsaSeqMidi : public MidiSystem {
public:
    AlsaSeqMidi();
    ~AlsaSeqMidi() override;

    int inCount() override;
    bool inName(int index, std::string& name) override;
    int outCount() override;
    bool outName(int index, std::string& name) override;
    MidiResult openIn(int index, MidiInProc proc, void* instance, std::unique_ptr<MidiIn>& out) override;
    MidiResult openOut(int index, std::unique_ptr<MidiOut>& out) override;
    uint32_t timeGetTime() override;
    void sleepMilliseconds(uint32_t ms) override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace platform::midi
