#include "engine/turntable/RealtimeConsole.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace realtimeConsole {

namespace {

constexpr uint32_t slotCount = 64;
static_assert((slotCount & (slotCount - 1)) == 0);

// A bounded queue of many writers and one reader: a slot is free for the writer of ticket t when its
// sequence reads t, and holds that writer's text for the reader when it reads t + 1. Sequences are kept
// less the slot's index, so that the all-zero start state means "every slot free for its first ticket".
struct Slot {
    std::atomic<uint32_t> sequence{0};
    Stream stream = Stream::Out;
    uint16_t length = 0;
    char text[slotBytes] = {};
};

// Plain atomics and arrays, constant-initialised and never destroyed: a real-time thread still running
// while the program ends finds them intact.
struct Ring {
    Slot slots[slotCount];
    std::atomic<uint32_t> head{0};
    std::atomic<uint32_t> tail{0};
    std::atomic<uint32_t> wake{0};
    std::atomic<uint32_t> dropped{0};
};

constinit Ring ring;

uint32_t sequenceOf(uint32_t ticket) {
    return ring.slots[ticket % slotCount].sequence.load(std::memory_order_acquire) + ticket % slotCount;
}

void setSequence(uint32_t ticket, uint32_t value) {
    ring.slots[ticket % slotCount].sequence.store(value - ticket % slotCount, std::memory_order_release);
}

void writeAll(Stream stream, const char* text, size_t length) {
    const int fd = stream == Stream::Error ? STDERR_FILENO : STDOUT_FILENO;
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return; // a console that cannot take the text loses it
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// Takes the oldest text, if any, and frees its slot before writing it, so that writers can go on while
// the console is slow.
bool writeNext() {
    const uint32_t ticket = ring.tail.load(std::memory_order_relaxed);
    if (sequenceOf(ticket) != ticket + 1) return false;
    const Slot& slot = ring.slots[ticket % slotCount];
    char text[slotBytes];
    const size_t length = slot.length;
    const Stream stream = slot.stream;
    std::memcpy(text, slot.text, length);
    setSequence(ticket, ticket + slotCount);
    ring.tail.store(ticket + 1, std::memory_order_release);
    writeAll(stream, text, length);
    return true;
}

void runWriter() {
    for (;;) {
        const uint32_t seen = ring.wake.load(std::memory_order_acquire);
        while (writeNext()) {
        }
        ring.wake.wait(seen, std::memory_order_acquire);
    }
}

// The writer thread lives as long as the process and is never joined: it may be stuck in a write to a full
// pipe. At exit the texts still queued get a short moment to go out.
class Writer {
public:
    Writer() {
        try {
            std::thread(runWriter).detach();
            running_ = true;
        } catch (const std::system_error&) {
            running_ = false; // without a writer every text is dropped
        }
    }
    ~Writer() {
        if (!running_) return;
        for (int i = 0; i < 250 && ring.tail.load(std::memory_order_acquire) !=
                                       ring.head.load(std::memory_order_acquire);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

private:
    bool running_ = false;
};

Writer writer;

} // namespace

void put(Stream stream, const char* text, size_t length) {
    uint32_t ticket = ring.head.load(std::memory_order_relaxed);
    for (;;) {
        const int32_t lead = static_cast<int32_t>(sequenceOf(ticket) - ticket);
        if (lead == 0) {
            if (ring.head.compare_exchange_weak(ticket, ticket + 1, std::memory_order_relaxed)) break;
        } else if (lead < 0) {
            ring.dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        } else {
            ticket = ring.head.load(std::memory_order_relaxed);
        }
    }
    Slot& slot = ring.slots[ticket % slotCount];
    slot.stream = stream;
    slot.length = static_cast<uint16_t>(std::min(length, slotBytes));
    std::memcpy(slot.text, text, slot.length);
    setSequence(ticket, ticket + 1);
    ring.wake.fetch_add(1, std::memory_order_release);
    ring.wake.notify_one();
}

uint32_t dropped() {
    return ring.dropped.load(std::memory_order_relaxed);
}

} // namespace realtimeConsole
