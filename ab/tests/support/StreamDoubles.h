#pragma once
// A stand-in for the audio engine (the stream's pure operations, with the MIDI ring reading of the real
// engine) and a client that records what it is given, for the audio stream tests.

#include "ab/src/AudioClientBase.h"
#include "ab/src/AudioStream.h"
#include "ab/src/MidiRingReader.h"

#include <functional>
#include <set>
#include <vector>

class TestClient : public AudioClientBase {
public:
    explicit TestClient(std::set<int> rates = {44100}) : rates_(std::move(rates)) {}

    void process(float* const* inputs, float* const* outputs, int inCount, int outCount, int frames) override;
    bool supportsSampleRate(float rate) override { return rates_.count(static_cast<int>(rate)) > 0; }
    void getInputChannelName(int, std::string&) override {}
    void getOutputChannelName(int, std::string&) override {}
    int inputChannelCount() override { return channels; }
    int outputChannelCount() override { return channels; }
    void sampleRateChanged(float rate) override { toldRates.push_back(static_cast<int>(rate)); }
    bool onOverload() override {
        ++overloadCalls;
        return overloadAnswer;
    }
    void onShortMessage(const MidiEvent* event) override { liveMessages.push_back(event->data.bytes[0]); }

    void setEngine(AudioStream* engine) { engine_ = engine; }

    struct ReceivedEvent {
        int64_t frame; // engine frame counted over all calls
        int status;
    };

    int channels = 2;
    // Output sample for (engine frame counted over all calls, channel); silence when unset.
    std::function<float(int64_t frame, int channel)> output;
    // Copies input channel c to output channel c instead of calling output.
    bool loopThrough = false;
    // Called at the start of every process call.
    std::function<void(int frames)> onProcess;
    bool readMidi = false;
    bool overloadAnswer = false;

    std::vector<int> calls;          // frames of every process call
    std::vector<float*> firstInputs; // inputs[0] of every call
    std::vector<float> received[2];  // input channels 0 and 1, all calls in a row
    std::vector<ReceivedEvent> events;
    std::vector<int> toldRates;
    std::vector<int> liveMessages;
    int overloadCalls = 0;
    int64_t framesSeen = 0;

private:
    std::set<int> rates_;
};

class TestEngine : public AudioStream {
public:
    explicit TestEngine(TestClient& client) : AudioStream(&client) { client.setEngine(this); }

    bool isChannelMuted(bool output, int channel) const override {
        return output && channel >= 0 && channel < 32 && mutedOutputs[channel];
    }
    bool readMidiEvent(int frameOffset, MidiEvent* event, int kind, int* nextOffset) override {
        return reader.read(*this, frameOffset, event, kind, nextOffset);
    }
    void rewindMidiRing() override { reader.rewind(); }
    void getTimeInfo(TimeInfo* info) override {
        ++timeInfoCalls;
        *info = TimeInfo{};
    }
    const int* inputPortList() const override { return ports; }
    const int* outputPortList() const override { return ports; }
    bool open(void*) override { return true; }
    void close() override {}
    void sendMidi(const MidiEvent*) override {}
    void setChannelMuted(bool output, int channel, bool muted) override {
        if (output && channel >= 0 && channel < 32) mutedOutputs[channel] = muted;
    }

    // One device block as an engine hands it on: the ring reading begins, then the stream processes.
    void deviceBlock(float* const* in, float* const* out, int inCount, int outCount, int frames,
                     const MidiEventRing* ring = nullptr) {
        reader.beginBlock(ring, frames);
        process(in, out, inCount, outCount, frames);
    }

    MidiRingReader reader;
    bool mutedOutputs[32] = {};
    int ports[32] = {};
    int timeInfoCalls = 0;
};

// Stereo device buffers of a fixed capacity.
struct DeviceBuffers {
    explicit DeviceBuffers(int capacity, float fill = 0.0f)
        : left(static_cast<size_t>(capacity), fill), right(static_cast<size_t>(capacity), fill) {}
    float* const* pointers() {
        ptr[0] = left.data();
        ptr[1] = right.data();
        return ptr;
    }
    std::vector<float> left;
    std::vector<float> right;
    float* ptr[2] = {};
};
