#pragma once
// The interface through which the program gets real-time audio: it derives its own client from AudioClient,
// implements process (32-bit float, one buffer a channel, at the engine rate) and the channel queries, and
// gets everything else from the AudioEngine the client owns: device choice, routing, rate and block
// conversion, MIDI.
//
// Routing in the buffer mapping: client output channel n gets the device buffer whose port is the one the
// engine routes channel n to (the last such buffer of the block, should a port appear twice), null when the
// channel is not routed or muted; inputs likewise.
//
// Threads: the control thread (GUI) constructs, opens, configures, closes and destroys; process, the buffer
// mapping and onOverload run on the device's thread, onShortMessage and onSysex on the MIDI input thread.
// Deleting a client suspends its stream before any destructor runs, so the device thread no longer calls
// into a client whose own parts are going. A client that is not deleted (one on the stack) is closed or
// suspended by its owner before it goes out of scope.

#include "ab/src/AudioClientBase.h"
#include "ab/src/AudioEngine.h"

#include <new>

class AudioClient : public AudioClientBase {
public:
    // Creates an engine of its own when none is given; either way the client owns the engine it uses.
    explicit AudioClient(AudioEngine* engine = nullptr);
    // Suspends the stream, then deletes the engine (which closes it when it is open).
    ~AudioClient() override;
    // delete of any client: the stream is suspended first, then the whole client is destroyed and freed.
    static void operator delete(AudioClient* client, std::destroying_delete_t);

    // Opens the engine on the window; the first successful call of the process also makes the audio
    // layer's control kinds known to the widget toolkit (AudioControlKinds.h). True.
    bool open(void* window);
    void close() override;
    void rewindMidiEvents() override;
    float* const* mapOutputBuffers(float* const* deviceBuffers, int count) override;
    float* const* mapInputBuffers(float* const* deviceBuffers, int count) override;
    void setOverloadProtection(bool on, int percent) override;

    // Forwarders to the engine; nothing (or null) without one.
    void setResamplingEnabled(bool on);
    void setBlockMode(bool on, int blockFrames, bool allowMultiples);
    void suspend(bool on);
    void setClipping(bool on);
    const int* inputPortList() const;
    const int* outputPortList() const;

    AudioEngine* engine() const { return ownedEngine_; }

    // The engine lets go of the client (its destructor).
    void forgetEngine();

private:
    float* const* mapRouted(bool output, float* const* deviceBuffers, int count, int channels, float** table);

    AudioEngine* ownedEngine_;
};
