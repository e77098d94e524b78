#pragma once
// Short MIDI messages on their way from the MIDI input thread to the GUI thread, which owns the controller
// table. A fixed ring of packed three-byte messages: push neither allocates nor blocks, so the input
// callback can call it; a full ring drops the new message (a burst of more than `capacity` messages between
// two GUI passes loses its tail, the controls it moved are then moved again by the next message). One
// producer thread and one consumer thread; each side keeps to its own index.

#include <array>
#include <atomic>
#include <cstdint>

class MidiMessageQueue {
public:
    static constexpr uint32_t capacity = 256;

    // Producer side. False when the ring is full and the message was dropped.
    bool push(const uint8_t message[3]) {
        const uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= capacity) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        slots_[tail % capacity] =
            uint32_t{message[0]} | uint32_t{message[1]} << 8 | uint32_t{message[2]} << 16;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the ring is empty.
    bool pop(uint8_t message[3]) {
        const uint32_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        const uint32_t packed = slots_[head % capacity];
        head_.store(head + 1, std::memory_order_release);
        message[0] = static_cast<uint8_t>(packed);
        message[1] = static_cast<uint8_t>(packed >> 8);
        message[2] = static_cast<uint8_t>(packed >> 16);
        return true;
    }

    // Messages dropped on a full ring since construction; any thread.
    uint32_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    static_assert((capacity & (capacity - 1)) == 0, "the indexes wrap at 2^32, a multiple of capacity");
    std::array<uint32_t, capacity> slots_{};
    alignas(64) std::atomic<uint32_t> head_{0};
    alignas(64) std::atomic<uint32_t> tail_{0};
    std::atomic<uint32_t> dropped_{0};
};
