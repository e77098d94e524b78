/*
 * Forwards MIDI rewinding and overload settings to the stream, and maps device buffers by their
 * order alone, without looking at port numbers.
 */
#include "ab/src/AudioClientBase.h"

#include "ab/src/AudioStream.h"

#include <algorithm>

void AudioClientBase::rewindMidiEvents() {
    if (engine_) engine_->rewindMidiEvents();
}

void AudioClientBase::setOverloadProtection(bool on, int percent) {
    if (engine_) engine_->setOverloadProtection(on, percent);
}

float* const* AudioClientBase::mapOutputBuffers(float* const* deviceBuffers, int count) {
    return mapBuffers(true, deviceBuffers, count, outputChannelCount(), outputBuffers_);
}

float* const* AudioClientBase::mapInputBuffers(float* const* deviceBuffers, int count) {
    return mapBuffers(false, deviceBuffers, count, inputChannelCount(), inputBuffers_);
}

float* const* AudioClientBase::mapBuffers(bool output, float* const* deviceBuffers, int count, int channels,
                                          float** table) {
    channels = std::clamp(channels, 0, kMaxChannels);
    int next = 0;
    for (int n = 0; n < channels; ++n) {
        table[n] = nullptr;
        const bool muted = engine_ && engine_->isChannelMuted(output, n);
        // A muted channel uses up no buffer: with channel 1 of three muted and two buffers,
        // channel 0 gets buffer 0 and channel 2 gets buffer 1.
        if (!muted && next < count) table[n] = deviceBuffers[next++];
    }
    return table;
}
