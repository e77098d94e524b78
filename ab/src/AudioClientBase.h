#pragma once
// The interface through which the program receives real-time audio from the audio layer: the audio stream
// calls process on the device thread with one float buffer a channel at the engine rate, asks which rates the
// client accepts and tells it the rate it got. The program's own clients derive from AudioClient (the audio
// engine's client), which rests on this base: the base holds the engine pointer and the two channel tables
// that the buffer mapping fills, closes nothing, and hands the device buffers in order to the channels that
// are not muted.
//
// Threads: process, onOverload and the buffer mapping run on the device thread; onShortMessage and onSysex on
// the MIDI input thread; supportsSampleRate and sampleRateChanged on the thread that sets the device rate
// (the GUI thread), inside the stream's lock. The engine is not owned by the base.

#include <string>

class AudioStream;
struct MidiEvent;

class AudioClientBase {
public:
    static constexpr int kMaxChannels = 32;

    explicit AudioClientBase(AudioStream* engine = nullptr) : engine_(engine) {}
    virtual ~AudioClientBase() = default;
    AudioClientBase(const AudioClientBase&) = delete;
    AudioClientBase& operator=(const AudioClientBase&) = delete;

    virtual void close() {}
    // The stream's rewindMidiEvents; nothing without an engine.
    virtual void rewindMidiEvents();
    // The client's channel buffers for the device buffers of one block: channel n gets the next device buffer
    // when it is not muted, null otherwise. The table returned lives in the client.
    virtual float* const* mapOutputBuffers(float* const* deviceBuffers, int count);
    virtual float* const* mapInputBuffers(float* const* deviceBuffers, int count);
    // The stream's setOverloadProtection; nothing without an engine.
    virtual void setOverloadProtection(bool on, int percent);
    // Asked when the processing load stays at or above the overload threshold: true suspends the client until
    // someone resumes it, false makes the stream back off with a second of silence and try again.
    virtual bool onOverload() { return false; }
    virtual void onSysex(const MidiEvent*) {}
    virtual void onShortMessage(const MidiEvent*) {}
    // The audio callback: 32-bit float samples in -1..1, one buffer a channel, frames samples each.
    virtual void process(float* const* inputs, float* const* outputs, int inCount, int outCount,
                         int frames) = 0;
    virtual bool supportsSampleRate(float rate) = 0;
    virtual void getInputChannelName(int channel, std::string& name) = 0;
    virtual void getOutputChannelName(int channel, std::string& name) = 0;
    virtual int inputChannelCount() = 0;
    virtual int outputChannelCount() = 0;
    // Told after every successful rate negotiation, before the stream runs at the new rate.
    virtual void sampleRateChanged(float engineRate) = 0;

    AudioStream* engine() const { return engine_; }

protected:
    float* const* mapBuffers(bool output, float* const* deviceBuffers, int count, int channels,
                             float** table);

    AudioStream* engine_;
    float* outputBuffers_[kMaxChannels] = {};
    float* inputBuffers_[kMaxChannels] = {};
};
