/*
 * Ties a client to the engine it owns: the control calls go straight to the engine and do nothing
 * without one, while the buffer mapping joins the engine's port list and channel routing into one
 * pointer a channel. The base's engine_ and ownedEngine_ hold the same engine, so they are set and
 * cleared together. Teardown has a fixed order: suspend the stream, detach the engine from the
 * client, then delete the engine.
 */
#include "ab/src/AudioClient.h"

#include "ab/src/AudioControlKinds.h"

#include <algorithm>

// The base starts with null because a new engine needs this client's address and so is created in
// the body.
AudioClient::AudioClient(AudioEngine* engine) : AudioClientBase(nullptr), ownedEngine_(engine) {
    if (!ownedEngine_) ownedEngine_ = new AudioEngine(this);
    engine_ = ownedEngine_;
}

AudioClient::~AudioClient() {
    suspend(true);
    if (ownedEngine_) {
        AudioEngine* engine = ownedEngine_;
        // Detached first, or the engine's destructor would call forgetEngine on a client that is
        // itself being destroyed.
        engine->detachClient();
        ownedEngine_ = nullptr;
        engine_ = nullptr;
        delete engine;
    }
}

// The derived client's destructor runs before this class's: only here can the stream be suspended while
// the whole client still stands.
void AudioClient::operator delete(AudioClient* client, std::destroying_delete_t) {
    client->suspend(true);
    // Gives the start of the most derived object, the address to be freed. It must be taken before
    // the destructor ends the object's dynamic type.
    void* whole = dynamic_cast<void*>(client);
    client->~AudioClient();
    ::operator delete(whole);
}

void AudioClient::forgetEngine() {
    ownedEngine_ = nullptr;
    engine_ = nullptr;
}

bool AudioClient::open(void* window) {
    if (!ownedEngine_) return true;
    ownedEngine_->open(window);
    registerAudioControlKinds();
    return true;
}

void AudioClient::close() {
    if (ownedEngine_) ownedEngine_->close();
}

void AudioClient::rewindMidiEvents() {
    if (ownedEngine_) ownedEngine_->rewindMidiEvents();
}

void AudioClient::setOverloadProtection(bool on, int percent) {
    if (ownedEngine_) ownedEngine_->setOverloadProtection(on, percent);
}

void AudioClient::setResamplingEnabled(bool on) {
    if (ownedEngine_) ownedEngine_->setResamplingEnabled(on);
}

void AudioClient::setBlockMode(bool on, int blockFrames, bool allowMultiples) {
    if (ownedEngine_) ownedEngine_->setBlockMode(on, blockFrames, allowMultiples);
}

void AudioClient::suspend(bool on) {
    if (ownedEngine_) ownedEngine_->suspend(on);
}

void AudioClient::setClipping(bool on) {
    if (ownedEngine_) ownedEngine_->setClipping(on);
}

const int* AudioClient::inputPortList() const {
    return ownedEngine_ ? ownedEngine_->inputPortList() : nullptr;
}

const int* AudioClient::outputPortList() const {
    return ownedEngine_ ? ownedEngine_->outputPortList() : nullptr;
}

float* const* AudioClient::mapOutputBuffers(float* const* deviceBuffers, int count) {
    return mapRouted(true, deviceBuffers, count, outputChannelCount(), outputBuffers_);
}

float* const* AudioClient::mapInputBuffers(float* const* deviceBuffers, int count) {
    return mapRouted(false, deviceBuffers, count, inputChannelCount(), inputBuffers_);
}

// With ports {4, 5}, a channel routed to port 5 gets deviceBuffers[1]; a channel whose port is not
// listed keeps null.
float* const* AudioClient::mapRouted(bool output, float* const* deviceBuffers, int count, int channels,
                                     float** table) {
    // The table has kMaxChannels entries, so a larger channel count is cut and a negative one maps
    // nothing.
    channels = std::clamp(channels, 0, kMaxChannels);
    const int* ports =
        ownedEngine_ ? (output ? ownedEngine_->outputPortList() : ownedEngine_->inputPortList()) : nullptr;
    count = std::clamp(count, 0, kMaxChannels);
    for (int n = 0; n < channels; ++n) {
        table[n] = nullptr;
        if (!ports || ownedEngine_->isChannelMuted(output, n)) continue;
        const int port = ownedEngine_->channelPort(output, n);
        for (int j = 0; j < count; ++j)
            if (ports[j] == port) table[n] = deviceBuffers[j];
    }
    return table;
}
