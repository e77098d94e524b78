#pragma once
// The MIDI port system the MIDI back-end is written against: exactly the calls it makes of midiIn and
// midiOut. An input port reports through a callback function with the driver's messages (open, close, a
// short message, a finished system-exclusive buffer, errors); system-exclusive bytes arrive in buffers the
// caller queued. The ALSA sequencer implementation (AlsaSeqMidi.h) and a simulation (SimMidiPorts.h) stand
// behind it.
//
// Threads. The control thread opens, queues, starts, stops, resets and closes ports and sends. The callback
// runs on the system's input thread (one for all input ports, so the back-end's ring has one writer), or on
// the control thread inside open and close for the open and close messages. Close returns once no callback
// for the port runs any more.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::midi {

enum MidiResult : int32_t {
    MidiOk = 0,
    MidiErrGeneric = 1,
    MidiErrBadDevice = 2,
    MidiErrAllocated = 4,
    MidiErrStillPlaying = 65,
    MidiErrUnprepared = 64,
};

enum class MidiInMessage { Open, Close, Data, LongData, Error, LongError };

struct MidiHeader {
    uint8_t* data = nullptr;
    uint32_t bytes = 0;
    uint32_t recorded = 0;
    bool prepared = false;
    std::atomic<bool> done{false};
};

// Data: param1 = the message's bytes packed status first from the low byte, param2 = ms since start.
// LongData: param1 = the MidiHeader, param2 = ms since start.
using MidiInProc = void (*)(void* instance, MidiInMessage message, uintptr_t param1, uintptr_t param2);

class MidiIn {
public:
    virtual ~MidiIn() = default;
    // A driver-defined message; drivers that do not know it ignore it.
    virtual MidiResult message(uint32_t message, uintptr_t param1, uintptr_t param2) = 0;
    virtual MidiResult prepareHeader(MidiHeader& header) = 0;
    virtual MidiResult unprepareHeader(MidiHeader& header) = 0;
    virtual MidiResult addBuffer(MidiHeader& header) = 0;
    virtual MidiResult start() = 0;
    virtual MidiResult stop() = 0;
    // Hands every queued buffer back as done.
    virtual MidiResult reset() = 0;
    virtual MidiResult close() = 0;
};

class MidiOut {
public:
    virtual ~MidiOut() = default;
    // Bytes packed status first from the low byte.
    virtual MidiResult shortMsg(uint32_t message) = 0;
    virtual MidiResult close() = 0;
};

class MidiSystem {
public:
    virtual ~MidiSystem() = default;
    virtual int inCount() = 0;
    virtual bool inName(int index, std::string& name) = 0;
    virtual int outCount() = 0;
    virtual bool outName(int index, std::string& name) = 0;
    virtual MidiResult openIn(int index, MidiInProc proc, void* instance, std::unique_ptr<MidiIn>& out) = 0;
    virtual MidiResult openOut(int index, std::unique_ptr<MidiOut>& out) = 0;
    virtual uint32_t timeGetTime() = 0;
    virtual void sleepMilliseconds(uint32_t ms) = 0;
};

} // namespace platform::midi
