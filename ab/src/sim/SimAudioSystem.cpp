/*
 * Keeps the simulated hardware's configuration and a table of the live cards, both under one lock.
 * Getters return copies, so a caller can go through the list while another thread replaces it. The
 * table holds plain pointers that it does not own: a card must be detached before it is destroyed,
 * or findDevice would touch a dead object.
 */
#include "ab/src/sim/SimAudioSystem.h"

#include "ab/src/sim/SimAudioDevice.h"

#include <algorithm>

SimAudioSystem::SimAudioSystem() : devices_(defaultDevices()) {}

SimAudioSystem& SimAudioSystem::instance() {
    static SimAudioSystem system;
    return system;
}

std::vector<SimAudioDeviceSpec> SimAudioSystem::defaultDevices() {
    SimAudioDeviceSpec directSound;
    directSound.name = "DS Simulated Output";
    directSound.driverType = DriverTypeDirectSound;
    directSound.captureDevices = {"DS Simulated Input"};
    directSound.rates = {22050, 44100, 32000, 48000, 88200, 96000};
    SimAudioDeviceSpec multiMedia;
    multiMedia.name = "MME Simulated Output";
    multiMedia.driverType = DriverTypeMultiMedia;
    multiMedia.captureDevices = {"MME Simulated Input"};
    multiMedia.rates = {44100, 48000, 88200, 96000};
    return {directSound, multiMedia};
}

void SimAudioSystem::setDevices(std::vector<SimAudioDeviceSpec> devices) {
    std::lock_guard<std::mutex> hold(lock_);
    devices_ = std::move(devices);
}

std::vector<SimAudioDeviceSpec> SimAudioSystem::devices() const {
    std::lock_guard<std::mutex> hold(lock_);
    return devices_;
}

void SimAudioSystem::setPacing(SimPacing pacing) {
    std::lock_guard<std::mutex> hold(lock_);
    pacing_ = pacing;
}

SimPacing SimAudioSystem::pacing() const {
    std::lock_guard<std::mutex> hold(lock_);
    return pacing_;
}

void SimAudioSystem::reset() {
    std::lock_guard<std::mutex> hold(lock_);
    // Live cards stay in the table. The fields are set directly because setDevices would take
    // lock_ again, and a std::mutex is not recursive.
    devices_ = defaultDevices();
    pacing_ = SimPacing::RealClock;
}

SimAudioDevice* SimAudioSystem::findDevice(std::string_view name) const {
    std::lock_guard<std::mutex> hold(lock_);
    // With duplicate names the card attached first wins.
    for (SimAudioDevice* device : live_)
        if (device->name() == name) return device;
    return nullptr;
}

void SimAudioSystem::attach(SimAudioDevice* device) {
    std::lock_guard<std::mutex> hold(lock_);
    live_.push_back(device);
}

void SimAudioSystem::detach(SimAudioDevice* device) {
    std::lock_guard<std::mutex> hold(lock_);
    // A pointer that is not in the table is ignored.
    live_.erase(std::remove(live_.begin(), live_.end(), device), live_.end());
}
