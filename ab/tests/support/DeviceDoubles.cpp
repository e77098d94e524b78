/*
 * Implements the test doubles for devices and engine clients, and the fixture that puts the
 * simulated audio and MIDI systems into a known state. A FakeDevice notes its state changes and
 * returns the results a test has set; a ListFamily hands such devices over when families are
 * enumerated. RecordingClient sits inside the processing call, keeping what it receives and adding
 * its own levels to the output, while BlockRecorder supplies input samples and keeps the edges of
 * each finished block.
 */
#include "DeviceDoubles.h"

#include "ab/src/DeviceFunctions.h"
#include "ab/src/DeviceManager.h"
#include "ab/src/DeviceProperties.h"
#include "ab/src/sim/SimMidiSystem.h"

#include <cstring>

FakeDevice::FakeDevice(int32_t kind, std::string name, std::vector<std::string>* log)
    : BackendDevice(kind), name_(std::move(name)), log_(log) {
    addInfo(
        "DeviceName", [this](unsigned* s, int* f) { return deviceprops::nameInfo(name_, s, f); },
        Needs::Nothing);
    addGet(
        "DeviceName", [this](void* b, unsigned* s) { return deviceprops::getName(name_, b, s); },
        Needs::Nothing);
    addInfo("Value", [](unsigned* s, int* f) { return deviceprops::scalarInfo(s, f, 1); });
    addGet("Value", [this](void* b, unsigned* s) { return deviceprops::getScalar(value, b, s); });
    addSet("Value", [this](const void* b, unsigned s) { return deviceprops::setScalar(b, s, &value); });
    addSet(
        "Reshape",
        [this](const void* b, unsigned s) {
            // The change is noted from inside the reopening, so its place among the acquire and
            // prime entries shows what was done before and after it. It is noted even if setting
            // the value then fails.
            return reopenAround([&] {
                note("change");
                return deviceprops::setScalar(b, s, &value);
            });
        },
        Needs::Nothing);
}

FakeDevice::~FakeDevice() {
    // The log therefore has to outlive the device.
    note("destroyed");
}

int FakeDevice::sendMidi(const MidiEventRecord* record) {
    if (record) sent.push_back(*record);
    return 0;
}

AbStatus FakeDevice::acquire(bool on) {
    // Noted before the results are looked at, so refused attempts appear in the log as well.
    note(on ? "acquire on" : "acquire off");
    // acquireResult refuses both directions, openResult only switching on. Either way the acquired
    // and primed states stay as they were.
    if (acquireResult != AbOk) return acquireResult;
    if (on && openResult != AbOk) return openResult;
    acquired_ = on;
    // Releasing also ends streaming, without a "prime off" entry of its own.
    if (!on) primed_ = false;
    return AbOk;
}

AbStatus FakeDevice::prime(bool on) {
    note(on ? "prime on" : "prime off");
    // Applies to switching off too: a device that is not acquired answers AbNotReady in both
    // directions.
    if (!acquired_) return AbNotReady;
    if (on && startResult != AbOk) return startResult;
    primed_ = on;
    return AbOk;
}

void ListFamily::enumerate(const EnumerationContext&, DeviceList& out) {
    for (auto& device : devices)
        out.push_back(std::move(device));
    // Ownership has moved to the caller. Without this, a second enumeration would hand out the
    // emptied pointers; with it, that enumeration finds no devices until the test adds more.
    devices.clear();
}

void useFamilies(std::function<BackendFamilies()> make) {
    setBackendFamilyFactory(std::move(make));
}

void RecordingClient::process(float* const* inputs, float* const* outputs, int inCount, int outCount,
                              int frames) {
    calls.push_back(frames);
    // One entry per call, 0 when there is no input, so the index matches that of calls.
    firstInputs.push_back(inCount > 0 && inputs[0] ? inputs[0][0] : 0.0f);
    // Cleared first because the levels are added below; otherwise old buffer contents would end up
    // in the sum.
    for (int c = 0; c < outCount; ++c)
        if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
    float* const* mapped = mapOutputBuffers(outputs, outCount);
    for (int c = 0; c < outputChannelCount(); ++c)
        if (mapped[c])
            for (int i = 0; i < frames; ++i)
                mapped[c][i] += level(c);
    if (readMidi) {
        MidiEvent event;
        int offset = 0;
        // After a hit the offset stays put, so several events on one frame are all read. Only a
        // miss moves on to next, and if that was left at -1 the loop ends.
        while (offset >= 0 && offset < frames) {
            int next = -1;
            if (engine()->nextMidiEvent(offset, &event, MidiEventAny, &next)) {
                blockEvents.push_back(event);
                blockEventOffsets.push_back(offset);
                continue;
            }
            offset = next;
        }
    }
}

void RecordingClient::onShortMessage(const MidiEvent* event) {
    // Guards both message lists.
    std::lock_guard<std::mutex> hold(midiLock);
    shortMessages.push_back(*event);
}

void RecordingClient::onSysex(const MidiEvent* event) {
    std::lock_guard<std::mutex> hold(midiLock);
    // The event only points at its bytes, so they are copied to remain readable after the call.
    sysex.emplace_back(event->data.pointer, event->data.pointer + event->length);
}

void BlockRecorder::fillInputs(AudioIoBlock& block, int64_t) {
    for (int c = 0; c < block.input.count; ++c)
        for (int i = 0; i < block.frames; ++i)
            block.input.buffers[c][i] = inputLevel;
}

void BlockRecorder::blockDone(const AudioIoBlock& block, int64_t) {
    frames.push_back(block.frames);
    ports.emplace_back(block.output.ports, block.output.ports + block.output.count);
    std::vector<float> first, last;
    for (int c = 0; c < block.output.count; ++c) {
        first.push_back(block.output.buffers[c][0]);
        // Needs at least one frame; first and last together reveal a level that changes within the
        // block.
        last.push_back(block.output.buffers[c][block.frames - 1]);
    }
    firsts.push_back(first);
    lasts.push_back(last);
}

void SimDevicesTest::SetUp() {
    SimAudioSystem::instance().reset();
    SimAudioSystem::instance().setPacing(SimPacing::OnCommand);
    SimMidiSystem::instance().reset();
    useFamilies(simulatedBackendFamilies);
    // Engine numbers start afresh, so they do not depend on which tests ran before.
    AudioEngine::restartNumbering();
}

void SimDevicesTest::TearDown() {
    // The manager goes before the simulated systems are reset, as its devices belong to them.
    abDestroyDeviceManager();
    useFamilies({});
    SimAudioSystem::instance().reset();
    SimMidiSystem::instance().reset();
}

SimAudioDevice& SimDevicesTest::simDevice(const std::string& name) {
    SimAudioDevice* device = SimAudioSystem::instance().findDevice(name);
    // Throwing ends the test here, since a reference cannot express a missing device.
    if (!device) throw std::runtime_error("no simulated device " + name);
    return *device;
}

DeviceHandle SimDevicesTest::handleOf(const std::string& name) {
    DeviceManager* manager = abDeviceManager();
    if (!manager) return noDevice;
    for (const auto& device : manager->devices()) {
        char text[128] = {};
        unsigned size = sizeof text;
        // The first match wins. No manager and no match both give noDevice.
        if (device->getProperty("DeviceName", text, &size) == AbOk && name == text) return device->handle();
    }
    return noDevice;
}
