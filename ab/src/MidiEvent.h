#pragma once
// The MIDI records that cross the audio layer's device boundary.
//
// MidiEventRecord: one slot of the input ring and the argument of abSendMidi. MidiEventRing: the ring of the
// 4096 newest input records, one for all devices, written by the MIDI input thread and read by the audio
// device thread without a lock. MidiEvent: the message a client receives, placed in its block.
//
// A message longer than 4 bytes (system exclusive) is carried by pointer; the pointer field is as wide as a
// pointer, so these records are in-memory only and never stored.

#include <array>
#include <atomic>
#include <cstdint>

union MidiData {
    uint8_t bytes[4];       // a short message, status first
    const uint8_t* pointer; // the bytes of a longer message; the sender keeps them alive
};

struct MidiEventRecord {
    int32_t length = 0; // message bytes: up to 4 for a short message, more for system exclusive
    int32_t port = 0;
    MidiData data{};
    uint64_t time = 0; // arrival in microseconds on the system millisecond clock (ms x 1000)
};

enum MidiEventKind : int32_t {
    MidiEventAny = 0,
    MidiEventShort = 1,
    MidiEventSysex = 2,
};

struct MidiEvent {
    int32_t size = 0;   // 40 when filled from the ring, 0 when built by the live input callback
    int32_t length = 0; // 4 for a short message from the ring; the byte count of system exclusive
    MidiData data{};
    int32_t port = 0;
    int32_t timeMs = 0;
    int32_t kind = 0;        // MidiEventKind
    int32_t frameOffset = 0; // where the event falls in the current block, in engine frames
};

constexpr int32_t midiEventFilledSize = 40;

// Single writer (the MIDI input thread), any number of readers that each keep their own read index (the audio
// device threads). A record is complete before the write index that shows it is published (release/acquire),
// so a reader never sees a half-written record unless it has fallen a whole ring behind: the ring overwrites
// without regard to readers, and a reader that far behind reads newer records in the old places.
// About 100 kB: the device manager makes one on the heap.
class MidiEventRing {
public:
    static constexpr int32_t capacity = 4096;

    // The MIDI input thread: stores the record and publishes it.
    void write(const MidiEventRecord& record) {
        const int32_t index = writeIndex_.load(std::memory_order_relaxed);
        records_[static_cast<size_t>(index)] = record;
        writeIndex_.store(index + 1 == capacity ? 0 : index + 1, std::memory_order_release);
    }

    // The next slot to be written; every record before it (modulo capacity) is complete.
    int32_t writeIndex() const { return writeIndex_.load(std::memory_order_acquire); }
    const MidiEventRecord& record(int32_t index) const { return records_[static_cast<size_t>(index)]; }

    // Microseconds on the MIDI clock at the start of the current device block, stamped by the device.
    void setBlockTime(uint64_t microseconds) { blockTime_.store(microseconds, std::memory_order_relaxed); }
    uint64_t blockTime() const { return blockTime_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> blockTime_{0};
    std::atomic<int32_t> writeIndex_{0};
    std::array<MidiEventRecord, capacity> records_{};
};
