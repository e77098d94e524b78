/*
 * Places each short record by its arrival time relative to the block time and hands it out once
 * the caller asks for that frame. beginBlock must come first, since it supplies the ring and saves
 * the position rewind returns to. A message not yet due stays at the read index, so a later call
 * finds it again.
 */
#include "ab/src/MidiRingReader.h"

#include "ab/src/AudioStream.h"

#include <algorithm>

namespace {

int32_t following(int32_t index) {
    return index + 1 == MidiEventRing::capacity ? 0 : index + 1;
}

} // namespace

void MidiRingReader::beginBlock(const MidiEventRing* ring, int frames) {
    ring_ = ring;
    blockStartReadIndex_ = readIndex_;
    blockFrames_ = frames;
}

void MidiRingReader::rewind() {
    if (ring_) readIndex_ = blockStartReadIndex_;
}

bool MidiRingReader::read(const AudioStream& stream, int frameOffset, MidiEvent* event, int kind,
                          int* nextOffset) {
    *nextOffset = -1;
    if (!ring_ || (kind != MidiEventAny && kind != MidiEventShort)) return false;
    const int32_t written = ring_->writeIndex();
    while (readIndex_ != written && ring_->record(readIndex_).length > 4)
        readIndex_ = following(readIndex_);
    if (readIndex_ == written) return false;
    const MidiEventRecord& record = ring_->record(readIndex_);
    const int rate = stream.deviceSampleRate();
    if (rate <= 0) return false;
    // The block's callback came at blockTime; the block period before it maps onto this block's frames.
    const double blockMicroseconds = 1e6 * blockFrames_ / rate;
    // The unsigned difference is cast to signed because records usually precede the block time.
    // With 480 frames at 48000 Hz the period is 10000 us; a record 4000 us before the block time
    // gives 6000 us, 6 whole milliseconds and device frame 288. Records older than the period go
    // negative and are held at frame 0.
    const double sinceStart =
        static_cast<double>(static_cast<int64_t>(record.time - ring_->blockTime())) + blockMicroseconds;
    const int64_t milliseconds = static_cast<int64_t>(sinceStart / 1000.0);
    const int deviceOffset = std::max(0, static_cast<int>(rate * 0.001 * static_cast<double>(milliseconds)));
    if (deviceOffset >= blockFrames_) return false; // it belongs to a later block
    const int offset = stream.toEngineFrames(deviceOffset);
    *nextOffset = offset;
    if (offset != frameOffset) return false;
    event->size = midiEventFilledSize;
    event->length = 4;
    event->data.pointer = nullptr;
    event->data.bytes[0] = record.data.bytes[0];
    event->data.bytes[1] = record.data.bytes[1];
    event->data.bytes[2] = record.data.bytes[2];
    event->data.bytes[3] = 0;
    event->port = record.port;
    event->timeMs = static_cast<int32_t>(record.time / 1000);
    event->kind = MidiEventShort;
    event->frameOffset = frameOffset;
    readIndex_ = following(readIndex_);
    return true;
}
