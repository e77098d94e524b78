/*
 * Keeps one Port record for each simulated input and calls the callbacks straight from the method
 * that causes them, so everything runs in order on the calling thread without a lock. openIn fills
 * the record, SimIn queues buffers and starts or stops it, and sendShort and sendSysex then feed
 * it; SimOut appends what it is given to the sent list. SimIn and SimOut refer back to the
 * SimMidiPorts, which must outlive them.
 */
#include "platform/midi/SimMidiPorts.h"

namespace platform::midi {

namespace {

class SimIn : public MidiIn {
public:
    SimIn(SimMidiPorts& system, int index) : system_(system), index_(index) {}

    MidiResult message(uint32_t, uintptr_t, uintptr_t) override { return MidiOk; }
    MidiResult prepareHeader(MidiHeader& header) override {
        header.prepared = true;
        return MidiOk;
    }
    MidiResult unprepareHeader(MidiHeader& header) override {
        if (!header.done.load()) return MidiErrStillPlaying;
        header.prepared = false;
        return MidiOk;
    }
    MidiResult addBuffer(MidiHeader& header) override {
        if (!header.prepared) return MidiErrUnprepared;
        header.done.store(false);
        header.recorded = 0;
        port().headers.push_back(&header);
        return MidiOk;
    }
    MidiResult start() override {
        port().started = true;
        return MidiOk;
    }
    MidiResult stop() override {
        port().started = false;
        return MidiOk;
    }
    MidiResult reset() override {
        SimMidiPorts::Port& p = port();
        p.started = false;
        // Each header leaves the queue and is marked done before its callback, so the callback may
        // unprepare it. Queuing it again there would keep this loop going.
        while (!p.headers.empty()) {
            MidiHeader* header = p.headers.front();
            p.headers.pop_front();
            header->done.store(true);
            p.proc(p.instance, MidiInMessage::LongData, reinterpret_cast<uintptr_t>(header), 0);
        }
        return MidiOk;
    }
    MidiResult close() override {
        SimMidiPorts::Port& p = port();
        if (!p.open) return MidiOk;
        // Cleared before the callback, so inputOpen is already false inside it and a second close
        // sends nothing.
        p.open = false;
        p.proc(p.instance, MidiInMessage::Close, 0, 0);
        return MidiOk;
    }

private:
    SimMidiPorts::Port& port() { return system_.port(index_); }
    SimMidiPorts& system_;
    int index_;
};

class SimOut : public MidiOut {
public:
    SimOut(SimMidiPorts& system, int index) : system_(system), index_(index) {}
    MidiResult shortMsg(uint32_t message) override {
        system_.recordSent(index_, message);
        return MidiOk;
    }
    MidiResult close() override { return MidiOk; }

private:
    SimMidiPorts& system_;
    int index_;
};

} // namespace

// ports_ is sized from the inputs_ member, as the parameter has been moved from by then; this
// needs inputs_ declared before ports_.
SimMidiPorts::SimMidiPorts(std::vector<std::string> inputs, std::vector<std::string> outputs)
    : inputs_(std::move(inputs)), outputs_(std::move(outputs)), ports_(inputs_.size()) {}

bool SimMidiPorts::inName(int index, std::string& name) {
    if (index < 0 || index >= inCount()) return false;
    name = inputs_[static_cast<size_t>(index)];
    return true;
}

bool SimMidiPorts::outName(int index, std::string& name) {
    if (index < 0 || index >= outCount()) return false;
    name = outputs_[static_cast<size_t>(index)];
    return true;
}

bool SimMidiPorts::inputOpen(int index) const {
    return index >= 0 && static_cast<size_t>(index) < ports_.size() &&
           ports_[static_cast<size_t>(index)].open;
}

MidiResult SimMidiPorts::openIn(int index, MidiInProc proc, void* instance, std::unique_ptr<MidiIn>& out) {
    if (index < 0 || index >= inCount() || !proc) return MidiErrBadDevice;
    if (refused_) return MidiErrAllocated;
    ++opens_;
    Port& p = port(index);
    // Starts the port afresh: not started, and with no buffers left from an earlier open.
    p = Port{proc, instance, true, false, {}};
    proc(instance, MidiInMessage::Open, 0, 0);
    // This message reaches the callback before start() and before out is set.
    if (busyOpens_ > 0) {
        --busyOpens_;
        proc(instance, MidiInMessage::Data, 0x90, 0);
    }
    out = std::make_unique<SimIn>(*this, index);
    return MidiOk;
}

MidiResult SimMidiPorts::openOut(int index, std::unique_ptr<MidiOut>& out) {
    if (index < 0 || index >= outCount()) return MidiErrBadDevice;
    if (refused_) return MidiErrAllocated;
    out = std::make_unique<SimOut>(*this, index);
    return MidiOk;
}

bool SimMidiPorts::sendShort(int index, uint32_t packed, uint32_t timestamp) {
    // inputOpen checks the range first, so port() is not reached with a bad index.
    if (!inputOpen(index) || !port(index).started) return false;
    Port& p = port(index);
    p.proc(p.instance, MidiInMessage::Data, packed, timestamp);
    return true;
}

bool SimMidiPorts::sendSysex(int index, const std::vector<uint8_t>& bytes) {
    if (!inputOpen(index) || !port(index).started) return false;
    Port& p = port(index);
    // With two buffers of 4 bytes, F0 01 02 03 04 F7 returns one with 4 recorded and one with 2.
    // Bytes that neither fill a buffer nor end in F7 wait in the front one for the next call. When
    // the buffers run out the result is false, though the earlier bytes have been delivered.
    for (uint8_t byte : bytes) {
        if (p.headers.empty()) return false;
        MidiHeader& header = *p.headers.front();
        header.data[header.recorded++] = byte;
        if (header.recorded == header.bytes || byte == 0xF7) {
            p.headers.pop_front();
            header.done.store(true);
            p.proc(p.instance, MidiInMessage::LongData, reinterpret_cast<uintptr_t>(&header), 0);
        }
    }
    return true;
}

} // namespace platform::midi
