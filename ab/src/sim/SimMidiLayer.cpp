/*
 * Turns bytes handed to the simulated system into the callbacks of a MIDI driver, and sent short
 * messages into log entries. An input handle holds only its layer and an index; the callback,
 * flags, open time and queued headers it works on sit in the layer's Port entry, so the layer must
 * outlive its handles. Messages are taken once openIn and then start have run and the device set
 * on the layer is primed; system exclusive also needs headers that were prepared and queued first.
 */
#include "ab/src/sim/SimMidiLayer.h"

#include "ab/src/BackendDevice.h"
#include "ab/src/MidiTime.h"
#include "ab/src/sim/SimMidiSystem.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

using namespace platform::midi;

namespace {

constexpr uint8_t activeSensing = 0xFE;

std::recursive_mutex& deliveryLock() {
    return SimMidiSystem::instance().deliveryLock();
}

class SimIn : public MidiIn {
public:
    SimIn(SimMidiLayer& layer, int index) : layer_(layer), index_(index) {}

    MidiResult message(uint32_t, uintptr_t, uintptr_t) override { return MidiOk; }
    MidiResult prepareHeader(MidiHeader& header) override {
        header.prepared = true;
        return MidiOk;
    }
    // A queued header has done false and is refused here until a delivery or reset has returned
    // it.
    MidiResult unprepareHeader(MidiHeader& header) override {
        if (!header.done.load()) return MidiErrStillPlaying;
        header.prepared = false;
        return MidiOk;
    }
    MidiResult addBuffer(MidiHeader& header) override {
        if (!header.prepared) return MidiErrUnprepared;
        std::lock_guard<std::recursive_mutex> hold(deliveryLock());
        // Cleared before the header is queued, so the next delivery fills it from data[0] and
        // unprepareHeader refuses it meanwhile.
        header.done.store(false);
        header.recorded = 0;
        layer_.port(index_).headers.push_back(&header);
        return MidiOk;
    }
    MidiResult start() override {
        std::lock_guard<std::recursive_mutex> hold(deliveryLock());
        layer_.port(index_).started = true;
        return MidiOk;
    }
    MidiResult stop() override {
        std::lock_guard<std::recursive_mutex> hold(deliveryLock());
        layer_.port(index_).started = false;
        return MidiOk;
    }
    MidiResult reset() override {
        std::lock_guard<std::recursive_mutex> hold(deliveryLock());
        SimMidiLayer::Port& p = layer_.port(index_);
        p.started = false;
        while (!p.headers.empty()) {
            MidiHeader* header = p.headers.front();
            p.headers.pop_front();
            // done is set before the callback runs, so the callback may already unprepare the
            // header; recorded tells how much of it was filled, 0 if nothing came.
            header->done.store(true);
            p.proc(p.instance, MidiInMessage::LongData, reinterpret_cast<uintptr_t>(header), 0);
        }
        return MidiOk;
    }
    MidiResult close() override {
        std::lock_guard<std::recursive_mutex> hold(deliveryLock());
        SimMidiLayer::Port& p = layer_.port(index_);
        // A second close ends here, so the callback hears Close once for each open.
        if (!p.open) return MidiOk;
        p.open = false;
        p.started = false;
        // Headers still queued are dropped without done being set; call reset first to get them
        // back.
        p.headers.clear();
        p.proc(p.instance, MidiInMessage::Close, 0, 0);
        return MidiOk;
    }

private:
    SimMidiLayer& layer_;
    int index_;
};

class SimOut : public MidiOut {
public:
    explicit SimOut(int index) : index_(index) {}
    MidiResult shortMsg(uint32_t message) override {
        // Unpacks from the low byte up: 0x643C90 becomes 0x90, 0x3C, 0x64. The top byte is
        // ignored.
        const uint8_t bytes[3] = {static_cast<uint8_t>(message & 0xFF),
                                  static_cast<uint8_t>((message >> 8) & 0xFF),
                                  static_cast<uint8_t>((message >> 16) & 0xFF)};
        SimMidiSystem::instance().recordSent(index_, bytes);
        return MidiOk;
    }
    MidiResult close() override { return MidiOk; }

private:
    int index_;
};

} // namespace

SimMidiLayer::SimMidiLayer() {
    SimMidiSystem::instance().attach(this);
}

SimMidiLayer::~SimMidiLayer() {
    SimMidiSystem::instance().detach(this);
}

// Grows the table on demand. Growing can move the entries, so a returned reference holds only
// until a higher index is asked for.
SimMidiLayer::Port& SimMidiLayer::port(int index) {
    if (static_cast<size_t>(index) >= ports_.size()) ports_.resize(static_cast<size_t>(index) + 1);
    return ports_[static_cast<size_t>(index)];
}

int SimMidiLayer::inCount() {
    return static_cast<int>(SimMidiSystem::instance().inputPorts().size());
}

bool SimMidiLayer::inName(int index, std::string& name) {
    const std::vector<std::string> names = SimMidiSystem::instance().inputPorts();
    if (index < 0 || static_cast<size_t>(index) >= names.size()) return false;
    name = names[static_cast<size_t>(index)];
    return true;
}

int SimMidiLayer::outCount() {
    return static_cast<int>(SimMidiSystem::instance().outputPorts().size());
}

bool SimMidiLayer::outName(int index, std::string& name) {
    const std::vector<std::string> names = SimMidiSystem::instance().outputPorts();
    if (index < 0 || static_cast<size_t>(index) >= names.size()) return false;
    name = names[static_cast<size_t>(index)];
    return true;
}

MidiResult SimMidiLayer::openIn(int index, MidiInProc proc, void* instance, std::unique_ptr<MidiIn>& out) {
    if (index < 0 || index >= inCount() || !proc) return MidiErrBadDevice;
    std::lock_guard<std::recursive_mutex> hold(deliveryLock());
    // Replaces the whole entry: a port opened again starts stopped, with no headers and a new zero
    // for its stamps.
    port(index) = Port{proc, instance, true, false, timeGetTime(), {}};
    // Open is reported before out is set, so the callback has no handle to use yet.
    proc(instance, MidiInMessage::Open, 0, 0);
    out = std::make_unique<SimIn>(*this, index);
    return MidiOk;
}

MidiResult SimMidiLayer::openOut(int index, std::unique_ptr<MidiOut>& out) {
    if (index < 0 || index >= outCount()) return MidiErrBadDevice;
    out = std::make_unique<SimOut>(index);
    return MidiOk;
}

uint32_t SimMidiLayer::timeGetTime() {
    return midiClockMilliseconds();
}

void SimMidiLayer::sleepMilliseconds(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool SimMidiLayer::deliver(int index, const uint8_t* bytes, int length, uint32_t timeMs) {
    if (!bytes || length <= 0 || index < 0 || static_cast<size_t>(index) >= ports_.size()) return false;
    Port& p = ports_[static_cast<size_t>(index)];
    // The port first: a device on its way out has closed its ports.
    if (!p.open || !p.started || !device_ || !device_->isPrimed()) return false;
    // With openTime 1000, a message at 1250 is stamped 250; one at 990 gets 0 instead of wrapping
    // round to a huge unsigned value.
    const uint32_t stamp = timeMs > p.openTime ? timeMs - p.openTime : 0;
    if (bytes[0] == 0xF0) {
        // As the driver hands system exclusive over: into the queued buffers, each returned when full or at
        // its end.
        for (int i = 0; i < length; ++i) {
            // Without a header left the rest of the message is lost and the answer is false,
            // though headers filled earlier have already gone to the callback.
            if (p.headers.empty()) return false;
            MidiHeader& header = *p.headers.front();
            header.data[header.recorded++] = bytes[i];
            // With 4-byte headers, a 6-byte message returns one header with 4 bytes and a second
            // with 2, ended by 0xF7.
            if (header.recorded == header.bytes || bytes[i] == 0xF7) {
                // Removed before the callback, which may queue this same header again at the back.
                p.headers.pop_front();
                header.done.store(true);
                p.proc(p.instance, MidiInMessage::LongData, reinterpret_cast<uintptr_t>(&header), stamp);
            }
        }
        return true;
    }
    // Packs the first byte lowest: 0x90, 0x3C, 0x64 gives 0x643C90. Bytes past the third are left
    // out, and absent ones stay 0.
    uint32_t packed = 0;
    for (int i = 0; i < std::min(length, 3); ++i)
        packed |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    // Active sensing reaches the callback too; only the answer to the caller differs.
    p.proc(p.instance, MidiInMessage::Data, packed, stamp);
    return bytes[0] != activeSensing; // the port lets active sensing go
}
