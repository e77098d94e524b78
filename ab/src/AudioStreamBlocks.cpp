// Block mode of the audio stream: device blocks re-cut into blocks of blockFrames (B) for the client through
// 32-block rings, and the MIDI events of each device block re-timed into the client's blocks. The input ring
// runs one block ahead of the output ring, so the client's output for a block is played B frames after its
// input arrived. Device thread, inside the stream's lock.

#include "ab/src/AudioStream.h"

#include "ab/src/AudioClientBase.h"

#include <algorithm>
#include <cstring>

void AudioStream::reblock(float* const* in, float* const* out, int inCount, int outCount, int frames) {
    if (frames <= 0) return;
    AudioClientBase* const c = client_.load(std::memory_order_relaxed);
    const int b = blockFrames_;
    if (passThrough_ && (frames == b || (allowMultiples_ && frames % b == 0))) {
        c->process(in, out, inCount, outCount, frames);
        return;
    }
    getTimeInfo(&timeInfo_);
    if (passThrough_) inputPosition_ += b;
    const int ringFrames = kRingBlocks * b;
    int offset = 0;
    int remaining = frames;
    while (remaining > 0) {
        const bool first = passThrough_;
        int f = std::min({remaining, ringFrames - outputPosition_, ringFrames - inputPosition_});
        if (!allowMultiples_) f = std::min(f, b);
        // Without multiples the very first re-cut block is a silent one.
        if (first && !allowMultiples_) f = 0;
        const int block = outputPosition_ / b;
        int n = b * ((outputPosition_ + f) / b - block);
        if (first) n += b;

        for (int ch = 0; ch < inCount; ++ch) {
            float* to = blockInputRing_[ch] + inputPosition_;
            if (in[ch])
                std::memcpy(to, in[ch] + offset, static_cast<size_t>(f) * sizeof(float));
            else
                std::memset(to, 0, static_cast<size_t>(f) * sizeof(float));
        }
        bufferBlockEvents(offset, f);
        // From here on the client reads its events from the stream's buffer, this block's included.
        passThrough_ = false;

        if (n > 0) {
            int start = first ? block : block + 1;
            if (start >= kRingBlocks) start -= kRingBlocks;
            for (int ch = 0; ch < kMaxChannels; ++ch) {
                blockInputPointers_[ch] = blockInputRing_[ch] + start * b;
                blockOutputPointers_[ch] = blockOutputRing_[ch] + start * b;
            }
            eventBlockStart_ = eventRead_;
            c->process(blockInputPointers_, blockOutputPointers_, inCount, outCount, n);
            retimeEvents(n);
        }

        for (int ch = 0; ch < outCount; ++ch)
            if (out[ch])
                std::memcpy(out[ch] + offset, blockOutputRing_[ch] + outputPosition_,
                            static_cast<size_t>(f) * sizeof(float));
        remaining -= f;
        offset += f;
        outputPosition_ += f;
        if (outputPosition_ >= ringFrames) outputPosition_ -= ringFrames;
        inputPosition_ += f;
        if (inputPosition_ >= ringFrames) inputPosition_ -= ringFrames;
    }
}

// The events of the device block at offsets offset .. offset + frames - 1, appended to the event buffer with
// their places in the client's blocks. An event that comes in later than its place (it reached the ring after
// its block had begun) is placed at the start of the part.
void AudioStream::bufferBlockEvents(int offset, int frames) {
    if (frames <= 0) return;
    const int b = blockFrames_;
    int want = offset;
    MidiEvent event;
    for (;;) {
        int next = -1;
        if (readMidiEvent(want, &event, MidiEventAny, &next)) {
            event.frameOffset = std::max(0, event.frameOffset - offset) + b + inputPosition_ % b;
            events_[static_cast<size_t>(eventWrite_)] = event;
            if (++eventWrite_ == eventCapacity_) eventWrite_ = 0;
            continue;
        }
        if (next < 0 || next >= offset + frames || next == want) break;
        want = next;
    }
}

// After a client block of clientFrames: the events of later blocks move into the next block's frame, and
// reading resumes at the first of them.
void AudioStream::retimeEvents(int clientFrames) {
    int firstLater = -1;
    for (int i = eventBlockStart_; i != eventWrite_; i = i + 1 == eventCapacity_ ? 0 : i + 1) {
        MidiEvent& event = events_[static_cast<size_t>(i)];
        if (event.frameOffset >= clientFrames) {
            event.frameOffset -= clientFrames;
            if (firstLater < 0) firstLater = i;
        }
    }
    eventRead_ = firstLater >= 0 ? firstLater : eventWrite_;
}

bool AudioStream::nextMidiEvent(int frameOffset, MidiEvent* event, int kind, int* nextOffset) {
    int ignored;
    if (!nextOffset) nextOffset = &ignored;
    if (!blockMode_ || passThrough_) return readMidiEvent(frameOffset, event, kind, nextOffset);
    *nextOffset = -1;
    while (eventRead_ != eventWrite_) {
        const MidiEvent& buffered = events_[static_cast<size_t>(eventRead_)];
        const int following = eventRead_ + 1 == eventCapacity_ ? 0 : eventRead_ + 1;
        if (kind != MidiEventAny && buffered.kind != kind) {
            eventRead_ = following;
            continue;
        }
        *nextOffset = buffered.frameOffset;
        if (buffered.frameOffset != frameOffset) return false;
        *event = buffered;
        eventRead_ = following;
        return true;
    }
    return false;
}

void AudioStream::rewindMidiEvents() {
    eventRead_ = eventBlockStart_;
    if (!blockMode_ || passThrough_) rewindMidiRing();
}
