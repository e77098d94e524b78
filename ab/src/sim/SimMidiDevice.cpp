/*
 * Plays the part of a MIDI device whose ports come from SimMidiSystem. Acquiring copies the port
 * names with every port closed, setting PortDescription opens ports, and priming lets input
 * through. Output messages go to the system's record through sendMidi; input arrives through
 * deliver and goes on to the ring and the input function. Port changes, acquire and prime take the
 * system's delivery lock, while deliver takes no lock itself.
 */
#include "ab/src/sim/SimMidiDevice.h"

#include "ab/src/MidiEvent.h"
#include "ab/src/MidiTime.h"
#include "ab/src/sim/SimMidiSystem.h"

#include <algorithm>

namespace dp = deviceprops;

namespace {

constexpr const char* deviceName = "WinMidi";

// The MIDI device's port list is 76 bytes a record, without the audio devices' spare 4.
uint32_t midiPortListBytes(int ports) {
    // Two inputs and one output give 3 * 76 + 4 = 232 bytes.
    return static_cast<uint32_t>(sizeof(AudioPortInfo)) * static_cast<uint32_t>(ports) + 4u;
}

} // namespace

int SimMidiDevice::Ports::portCount(bool output) const {
    return static_cast<int>((output ? outputNames : inputNames).size());
}

// One open flag supplies both active and enabled. The index is not checked and must be below
// portCount for that direction.
void SimMidiDevice::Ports::describePort(bool output, int index, AudioPortInfo& record) const {
    const bool open = (output ? outputOpen : inputOpen)[static_cast<size_t>(index)];
    record.active = open ? 1 : 0;
    record.enabled = open ? 1 : 0;
    copyName(record.name, (output ? outputNames : inputNames)[static_cast<size_t>(index)].c_str());
}

// Opening a port is making it active.
AbStatus SimMidiDevice::Ports::applyPort(bool output, int index, const AudioPortInfo& record, PortFields) {
    (output ? outputOpen : inputOpen)[static_cast<size_t>(index)] = record.active != 0;
    return AbOk;
}

SimMidiDevice::SimMidiDevice() : BackendDevice(DeviceKindMidi) {
    addInfo(
        "DeviceName", [](unsigned* s, int* f) { return dp::nameInfo(deviceName, s, f); }, Needs::Nothing);
    addGet(
        "DeviceName", [](void* b, unsigned* s) { return dp::getName(deviceName, b, s); }, Needs::Nothing);
    addInfo("PortDescription", [this](unsigned* s, int* f) {
        *s = midiPortListBytes(ports_.portCount(false) + ports_.portCount(true));
        *f = 1;
        return AbOk;
    });
    addGet("PortDescription", [this](void* b, unsigned* s) {
        return dp::getPortList(ports_, b, s,
                               midiPortListBytes(ports_.portCount(false) + ports_.portCount(true)), true);
    });
    addSet("PortDescription", [this](const void* b, unsigned s) {
        std::lock_guard<std::mutex> hold(SimMidiSystem::instance().deliveryLock());
        return dp::setPortList(ports_, b, s, PortActiveAndEnabled);
    });
    // Comes last, so the system learns of the device once its properties are registered.
    SimMidiSystem::instance().attach(this);
}

SimMidiDevice::~SimMidiDevice() {
    // The system lets go of the device before its ports are cleared.
    SimMidiSystem::instance().detach(this);
    acquire(false);
}

AbStatus SimMidiDevice::acquire(bool on) {
    SimMidiSystem& system = SimMidiSystem::instance();
    // Copied before the delivery lock is taken, so the system is not asked for its ports while it
    // is held.
    const std::vector<std::string> inputs = on ? system.inputPorts() : std::vector<std::string>{};
    const std::vector<std::string> outputs = on ? system.outputPorts() : std::vector<std::string>{};
    std::lock_guard<std::mutex> hold(system.deliveryLock());
    // A repeated acquire keeps the port list and the open ports. Ports added to the system since
    // then appear after a release and a new acquire.
    if (on == acquired_) return AbOk;
    ports_.inputNames = inputs;
    ports_.outputNames = outputs;
    // The flags must stay as long as the name lists, because sendMidi and deliver check an index
    // against the names and then use it on the flags.
    ports_.inputOpen.assign(inputs.size(), false);
    ports_.outputOpen.assign(outputs.size(), false);
    acquired_ = on;
    return AbOk;
}

AbStatus SimMidiDevice::prime(bool on) {
    std::lock_guard<std::mutex> hold(SimMidiSystem::instance().deliveryLock());
    streaming_ = on;
    return AbOk;
}

// Returns 0 whether the message was recorded or dropped. A valid, open port and a length of
// exactly 3 are required; streaming is not.
int SimMidiDevice::sendMidi(const MidiEventRecord* record) {
    if (!record || record->port < 0 || static_cast<size_t>(record->port) >= ports_.outputNames.size())
        return 0;
    if (!ports_.outputOpen[static_cast<size_t>(record->port)] || record->length != 3) return 0;
    SimMidiSystem::instance().recordSent(record->port, record->data.bytes);
    return 0;
}

// True means the message was passed on. It is refused unless the device is streaming and the port
// exists and is open.
bool SimMidiDevice::deliver(int port, const uint8_t* bytes, int length, uint32_t timeMs) {
    if (!streaming_ || !bytes || length <= 0 || port < 0 ||
        static_cast<size_t>(port) >= ports_.inputNames.size() || !ports_.inputOpen[static_cast<size_t>(port)])
        return false;
    MidiEventRecord record;
    record.port = port;
    // Milliseconds to microseconds, widened first: 5,000,000 ms becomes 5,000,000,000, which does
    // not fit 32 bits.
    record.time = static_cast<uint64_t>(timeMs) * 1000u;
    if (bytes[0] == 0xF0) {
        // System exclusive: the input function alone, with the bytes by pointer.
        record.length = length;
        // The bytes are not copied, so they must stay valid during the call. This record is not
        // written to the ring.
        record.data.pointer = bytes;
        passMidiInput(&record);
        return true;
    }
    if (bytes[0] == 0xFE) return false; // active sensing
    // Anything beyond the third byte is cut off.
    record.length = std::min(length, 3);
    record.data.pointer = nullptr;
    for (int i = 0; i < record.length; ++i)
        record.data.bytes[i] = bytes[i];
    // The ring is optional; the input function is called either way.
    if (ring()) ring()->write(record);
    passMidiInput(&record);
    return true;
}
