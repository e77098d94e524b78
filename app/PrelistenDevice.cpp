#include "app/PrelistenDevice.h"

#include "ab/src/AudioEngine.h"

#include <string>

namespace {

bool isDirectSoundName(const std::string& name) {
    return name.compare(0, 3, "DS ") == 0;
}

} // namespace

bool openPrelistenDevice(AudioEngine& engine, bool startStreaming) {
    DeviceHandle current = engine.currentAudioDevice();
    if (current != noDevice) {
        engine.primeDevice(current, false);
        engine.acquireDevice(current, false);
    }
    for (DeviceHandle device : engine.audioDevices()) {
        std::string name;
        if (engine.getDeviceName(device, name) != AbOk || !isDirectSoundName(name)) continue;
        // Only the first is tried: it is the system's default output, and no other card is taken unasked.
        if (!engine.acquireDevice(device, true)) return false;
        const int ports[2] = {0, 1};
        engine.setChannelPorts(device, ports, 2, true);
        engine.setLatency(device, prelistenLatencyMs);
        if (startStreaming) engine.primeDevice(device, true);
        return true;
    }
    return false;
}
