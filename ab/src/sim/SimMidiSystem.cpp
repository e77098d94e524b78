/*
 * Holds the port names, the current layer and the log of sent messages for the whole process. A
 * received message passes to the layer with the recursive lock held until the port callbacks
 * return, so a layer cannot detach in the middle of a delivery. The log has its own lock, so
 * recording a sent message never waits for a delivery.
 */
#include "ab/src/sim/SimMidiSystem.h"

#include "ab/src/MidiTime.h"
#include "ab/src/sim/SimMidiLayer.h"

#include <algorithm>

SimMidiSystem::SimMidiSystem() : inputs_(defaultInputs()), outputs_(defaultOutputs()) {}

SimMidiSystem& SimMidiSystem::instance() {
    static SimMidiSystem system;
    return system;
}

std::vector<std::string> SimMidiSystem::defaultInputs() {
    return {"Simulated MIDI In"};
}

std::vector<std::string> SimMidiSystem::defaultOutputs() {
    return {"Simulated MIDI Out"};
}

void SimMidiSystem::setPorts(std::vector<std::string> inputs, std::vector<std::string> outputs) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    inputs_ = std::move(inputs);
    outputs_ = std::move(outputs);
}

std::vector<std::string> SimMidiSystem::inputPorts() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return inputs_;
}

std::vector<std::string> SimMidiSystem::outputPorts() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return outputs_;
}

// Leaves the attached layer in place. The two locks are taken one after the other, not nested.
void SimMidiSystem::reset() {
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        inputs_ = defaultInputs();
        outputs_ = defaultOutputs();
    }
    clearSent();
}

bool SimMidiSystem::receive(int port, const uint8_t* bytes, int length, uint32_t timeMs) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!layer_) return false;
    // A message is never stamped later than it arrived.
    return layer_->deliver(port, bytes, length, std::min(timeMs, midiClockMilliseconds()));
}

// An empty list gives length 0, which the layer refuses.
bool SimMidiSystem::receive(int port, std::initializer_list<uint8_t> bytes) {
    return receive(port, bytes.begin(), static_cast<int>(bytes.size()), midiClockMilliseconds());
}

std::vector<SimMidiSent> SimMidiSystem::sent() const {
    std::lock_guard<std::mutex> hold(sentLock_);
    return sent_;
}

void SimMidiSystem::clearSent() {
    std::lock_guard<std::mutex> hold(sentLock_);
    sent_.clear();
}

// Reads exactly three bytes, so the caller must supply that many, even for a shorter message.
void SimMidiSystem::recordSent(int port, const uint8_t* bytes) {
    SimMidiSent message;
    message.port = port;
    std::copy(bytes, bytes + 3, message.bytes);
    std::lock_guard<std::mutex> hold(sentLock_);
    sent_.push_back(message);
}

void SimMidiSystem::attach(SimMidiLayer* layer) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    layer_ = layer;
}

void SimMidiSystem::detach(SimMidiLayer* layer) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // A newer layer may have attached before the old one is destroyed; the comparison keeps it
    // attached.
    if (layer_ == layer) layer_ = nullptr;
}
