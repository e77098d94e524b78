/*
 * Presents all MIDI ports of the system as one device. Acquiring creates a port object for each
 * system port without opening it; applying a port description opens or closes them. Input then
 * arrives on the system's input thread through putShortMessage and putSysex, which drop it unless
 * prime has set the streaming flag. Output goes through send to the port the record names.
 */
#include "ab/src/midi/WinMidiDevice.h"

#include "ab/src/MidiEvent.h"
#include "gp/src/Common/Init_GP.h"

#include <cstring>

namespace dp = deviceprops;

WinMidiDevice::WinMidiDevice(std::shared_ptr<platform::midi::MidiSystem> system)
    : BackendDevice(DeviceKindMidi), system_(std::move(system)) {
    registerProperties();
}

WinMidiDevice::~WinMidiDevice() {
    if (acquired_) acquire(false);
}

// Releasing destroys the port objects, whose destructors close them. Acquiring twice must not run
// the loops again, or each port would be listed twice. A port's place in its list equals its
// system index, which is the number event records carry.
AbStatus WinMidiDevice::acquire(bool on) {
    if (!on) {
        inputs_.clear();
        outputs_.clear();
        acquired_ = false;
        return AbOk;
    }
    if (acquired_) return AbOk;
    for (int i = 0; i < system_->inCount(); ++i)
        inputs_.push_back(std::make_unique<MidiInPort>(*system_, i, *this));
    for (int j = 0; j < system_->outCount(); ++j)
        outputs_.push_back(std::make_unique<MidiOutPort>(*system_, j));
    acquired_ = true;
    return AbOk;
}

// Flips the flag and nothing else: ports stay open while input is being dropped.
AbStatus WinMidiDevice::prime(bool on) {
    streaming_.store(on, std::memory_order_release);
    return AbOk;
}

int WinMidiDevice::send(const MidiEventRecord* record) {
    // The unsigned comparison also rejects negative ports, as -1 becomes 4294967295. Lengths other
    // than 3 are refused by sendShort.
    if (record && static_cast<uint32_t>(record->port) < static_cast<uint32_t>(outputs_.size()))
        outputs_[static_cast<size_t>(record->port)]->sendShort(record->data.bytes, record->length);
    return 0;
}

void WinMidiDevice::putShortMessage(const MidiInPort& port, const uint8_t* bytes, int length,
                                    uint32_t timeMs) {
    MidiEventRing* ring = this->ring();
    if (!streaming_.load(std::memory_order_acquire) || !ring) return;
    if (length <= 0) {
        debugPrint("\n!!lost!!");
        return;
    }
    MidiEventRecord record;
    record.length = length;
    std::memcpy(record.data.bytes, bytes, static_cast<size_t>(std::min(length, 4)));
    record.port = port.index();
    // Milliseconds become microseconds, widened first because 5000000 ms would already overflow 32
    // bits.
    record.time = static_cast<uint64_t>(timeMs) * 1000u;
    ring->write(record);
    passMidiInput(&record);
}

// The data pointer leads into the port's assembly buffer, which is refilled after this returns, so
// receivers must copy what they keep. Unlike short messages, this record does not enter the ring.
void WinMidiDevice::putSysex(const MidiInPort& port, const uint8_t* data, int length) {
    if (!streaming_.load(std::memory_order_acquire)) return;
    MidiEventRecord record;
    record.length = length;
    record.port = port.index();
    record.data.pointer = data;
    passMidiInput(&record);
}

int WinMidiDevice::Ports::portCount(bool output) const {
    return output ? device_.outputCount() : device_.inputCount();
}

void WinMidiDevice::Ports::describePort(bool output, int index, AudioPortInfo& record) const {
    MidiPort& port = output ? static_cast<MidiPort&>(*device_.outputs_[static_cast<size_t>(index)])
                            : static_cast<MidiPort&>(*device_.inputs_[static_cast<size_t>(index)]);
    record.active = record.enabled = port.isOpen() ? 1 : 0;
    port.getName(record.name, sizeof record.name);
}

// Enabling a port is opening it.
AbStatus WinMidiDevice::Ports::applyPort(bool output, int index, const AudioPortInfo& record, PortFields) {
    MidiPort& port = output ? static_cast<MidiPort&>(*device_.outputs_[static_cast<size_t>(index)])
                            : static_cast<MidiPort&>(*device_.inputs_[static_cast<size_t>(index)]);
    // The mask is ignored and the active field alone decides; a port that will not open answers
    // AbNoSuchDevice.
    return port.open(record.active != 0) ? AbOk : AbNoSuchDevice;
}

void WinMidiDevice::registerProperties() {
    using N = BackendDevice::Needs;
    addInfo(
        "DeviceName", [this](unsigned* s, int* f) { return dp::nameInfo(name_, s, f); }, N::Nothing);
    addGet(
        "DeviceName", [this](void* b, unsigned* s) { return dp::getName(name_, b, s); }, N::Nothing);
    // Each port takes 76 bytes after a 4-byte head, so two inputs and one output need 232. The
    // getter below must use the same sum.
    addInfo("PortDescription", [this](unsigned* s, int* f) {
        *s = static_cast<unsigned>((inputCount() + outputCount()) * 76 + 4);
        *f = 1;
        return AbOk;
    });
    addGet("PortDescription", [this](void* b, unsigned* s) {
        return dp::getPortList(ports_, b, s, static_cast<uint32_t>((inputCount() + outputCount()) * 76 + 4),
                               true);
    });
    addSet("PortDescription",
           [this](const void* b, unsigned s) { return dp::setPortList(ports_, b, s, PortActiveAndEnabled); });
}
