// The audio engine's device choice in the settings store: keys "AB <name>" for the first engine of the
// process and "AB <n> <name>" for engine n; reads from the user level, then the machine level; writes to the
// user level. Without an installed store nothing is read (the defaults hold) and nothing is written.

#include "ab/src/AudioEngine.h"

#include "ab/src/DeviceFunctions.h"
#include "gp/src/Common/SettingsStore.h"

#include <cstdio>
#include <cstring>

namespace {

// Device names are compared on their first 20 characters.
bool sameDeviceName(const std::string& a, const std::string& b) {
    // Names that differ only after the 20th character count as the same: "USB Audio Interface 1"
    // and "USB Audio Interface 2" match. Shorter names must be equal, and an empty name matches
    // only an empty one.
    return std::strncmp(a.c_str(), b.c_str(), 20) == 0;
}

// The format must take exactly one int. The longest one used, "OutputChannel %d", needs at most 14
// + 11 characters and the terminator, so 32 bytes hold it.
std::string numbered(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

} // namespace

// The number is part of the key, so engines keep separate settings: engine 2 stores "Latency"
// under "AB 2 Latency". Since the number follows the order of construction, an engine finds its
// settings again only when it is constructed in the same place.
std::string AudioEngine::settingsKey(const char* name) const {
    char key[300];
    if (instanceNumber_ == 0)
        std::snprintf(key, sizeof key, "%s %s", "AB", name);
    else
        std::snprintf(key, sizeof key, "%s %d %s", "AB", instanceNumber_, name);
    return key;
}

void AudioEngine::readSettingInt(const char* name, int32_t fallback, int32_t& out) const {
    // Set before the store is asked, so the fallback holds when no store is installed.
    out = fallback;
    if (settingsStore) settingsStore->readInt(settingsKey(name), fallback, out, settingsUserThenMachineScope);
}

void AudioEngine::readSettingString(const char* name, const char* fallback, std::string& out) const {
    out = fallback;
    if (settingsStore)
        settingsStore->readString(settingsKey(name), fallback, out, settingsUserThenMachineScope);
}

void AudioEngine::writeSettingInt(const char* name, int32_t value) const {
    if (settingsStore) settingsStore->writeInt(settingsKey(name), value, false);
}

void AudioEngine::writeSettingString(const char* name, const std::string& value) const {
    if (settingsStore) settingsStore->writeString(settingsKey(name), value, false);
}

void AudioEngine::saveSettings() {
    // Without a current device nothing is written, so the choice saved earlier stays in the store.
    if (currentAudioDevice_ == noDevice) return;
    const DeviceHandle device = currentAudioDevice_;
    std::string name;
    getDeviceName(device, name);
    writeSettingString("AudioDevice", name);
    for (int n = 0; n < kMaxChannels; ++n) {
        writeSettingInt(numbered("OutputChannel %d", n).c_str(), outputChannelPorts_[n].load());
        writeSettingInt(numbered("InputChannel %d", n).c_str(), inputChannelPorts_[n].load());
    }
    // Rate and latencies are read back from the device, so what is saved is what it reports, not
    // what was last asked for.
    writeSettingInt("SampleRate", getSampleRate(device));
    writeSettingInt("Latency", getLatency(device));
    writeSettingInt("InputLatency", getInputLatency(device));
    for (int n = 0; n < kMaxChannels; ++n) {
        writeSettingInt(numbered("MidiOutPort %d", n).c_str(), midiOutputPortEnabled_[n].load());
        writeSettingInt(numbered("MidiInPort %d", n).c_str(), midiInputPortEnabled_[n].load());
    }
    CaptureDeviceRecord capture;
    writeSettingString("AudioInputDevice",
                       getActiveAudioInDevice(device, &capture) == AbOk ? capture.name : "");
}

// Restores what saveSettings wrote, in a fixed order: release the old device, find and acquire the
// saved one, set rate and latencies, route the ports, start streaming, choose the capture device.
// It searches audioDevices_, so that list must be filled first.
void AudioEngine::loadSettings() {
    if (currentAudioDevice_ != noDevice) {
        abAcquire(currentAudioDevice_, false);
        currentAudioDevice_ = noDevice;
    }
    resetRouting();

    std::string wanted;
    readSettingString("AudioDevice", "", wanted);
    DeviceHandle device = noDevice;
    for (DeviceHandle candidate : audioDevices_) {
        std::string name;
        getDeviceName(candidate, name);
        // The first match in list order wins, so of two devices with the same first 20 characters
        // the earlier one is taken.
        if (sameDeviceName(name, wanted)) {
            device = candidate;
            break;
        }
    }
    // On this exit the engine has no current device and its routing stays reset.
    if (device == noDevice || abAcquire(device, true) != AbOk) return;
    currentAudioDevice_ = device;
    abSetDeviceCallback(device, engineDeviceCallback, this, this);

    std::string inputDevice;
    readSettingString("AudioInputDevice", "", inputDevice);
    // Plain copies of the tables, because setChannelPorts takes an array of int and the tables
    // hold atomic words.
    int outputs[kMaxChannels];
    int inputs[kMaxChannels];
    for (int n = 0; n < kMaxChannels; ++n) {
        readSettingInt(numbered("OutputChannel %d", n).c_str(), -1, outputs[n]);
        readSettingInt(numbered("InputChannel %d", n).c_str(), -1, inputs[n]);
        outputChannelPorts_[n].store(outputs[n], std::memory_order_relaxed);
        inputChannelPorts_[n].store(inputs[n], std::memory_order_relaxed);
    }
    int32_t rate = 44100;
    readSettingInt("SampleRate", 44100, rate);
    setSampleRate(device, rate);
    int32_t reported = 0;
    // The device may settle on another rate: with 96000 saved and 48000 reported, the rate is set
    // again to 48000. readInt is used because the 44100 that getSampleRate falls back to would
    // pass for a report.
    if (readInt("SampleRate", device, &reported) == AbOk && reported != 0 && reported != rate)
        setSampleRate(device, reported);
    int32_t latency = 10;
    readSettingInt("Latency", 10, latency);
    setLatency(device, latency);
    int32_t inputLatency = 10;
    readSettingInt("InputLatency", 10, inputLatency);
    setInputLatency(device, inputLatency);
    int midiOut[kMaxChannels];
    int midiIn[kMaxChannels];
    for (int n = 0; n < kMaxChannels; ++n) {
        readSettingInt(numbered("MidiOutPort %d", n).c_str(), 0, midiOut[n]);
        readSettingInt(numbered("MidiInPort %d", n).c_str(), 0, midiIn[n]);
    }
    setChannelPorts(device, outputs, kMaxChannels, true);
    setChannelPorts(device, inputs, kMaxChannels, false);
    // The MIDI flags go to the current MIDI device, not to the audio device just acquired.
    setMidiPorts(currentMidiDevice_, midiIn, kMaxChannels, false);
    setMidiPorts(currentMidiDevice_, midiOut, kMaxChannels, true);
    // Started only after routing, rate and latencies are set, so the first blocks already find
    // them in place.
    primeDevice(device, true);

    std::vector<CaptureDeviceRecord> captures;
    // The status can be ignored: on failure the list is empty and the loop does nothing. Without a
    // match no capture device is set.
    getAudioInDeviceList(device, captures);
    for (const CaptureDeviceRecord& capture : captures) {
        if (sameDeviceName(capture.name, inputDevice)) {
            setAudioInDevice(device, &capture);
            break;
        }
    }
}
