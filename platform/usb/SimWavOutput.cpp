/*
 * Records a stream to a WAV file through a ring with one producer and one consumer. consume adds
 * frames and advances head_, while the writer thread started by open runs drain, which writes them
 * out and advances tail_. close stops that thread, fills in the lengths and renames the part file.
 * A write error during streaming is kept in failed_ and reported by close.
 */
#include "platform/usb/SimWavOutput.h"

#include <chrono>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The RIFF length leaves out its own first 8 bytes, hence 36 + dataBytes: one second of audio is
// 176400 bytes and gives 176436.
void makeHeader(uint8_t* h, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 2);
    put32(h + 24, 44100);
    put32(h + 28, 44100 * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

} // namespace

SimWavOutput::~SimWavOutput() {
    close();
}

bool SimWavOutput::open(const std::string& nativePath, std::string& error) {
    if (file_) close();
    path_ = nativePath;
    partPath_ = nativePath + ".part";
    file_ = std::fopen(partPath_.c_str(), "wb");
    if (!file_) {
        error = "cannot write " + partPath_;
        return false;
    }
    uint8_t header[44];
    // The lengths are not known yet, so this header holds the place for the one close writes.
    makeHeader(header, 0);
    failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
    dataBytes_ = 0;
    ring_.reset(new int16_t[kRingFrames * 2]);
    head_.store(0);
    tail_.store(0);
    closing_.store(false);
    // Started last, because the writer uses the file, ring and counters set up above.
    writer_ = std::thread([this] { writerLoop(); });
    return true;
}

void SimWavOutput::consume(const int16_t* frames, int32_t count) {
    if (!ring_ || count <= 0) return;
    const uint64_t head = head_.load(std::memory_order_relaxed);
    // Both counters run on without wrapping at the ring size, so their difference is the fill.
    // With head 131082 and tail 20, 131062 of 131072 frames are taken, room is 10 and the next
    // slot is 10.
    const uint64_t room = kRingFrames - (head - tail_.load(std::memory_order_acquire));
    const uint64_t n = static_cast<uint64_t>(count) < room ? static_cast<uint64_t>(count) : room;
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t slot = (head + i) % kRingFrames;
        ring_[2 * slot] = frames[2 * i];
        ring_[2 * slot + 1] = frames[2 * i + 1];
    }
    // The release store publishes the samples together with the new head, so the writer cannot
    // read slots not yet filled.
    head_.store(head + n, std::memory_order_release);
    if (n < static_cast<uint64_t>(count)) lost_.fetch_add(static_cast<uint64_t>(count) - n);
}

void SimWavOutput::drain() {
    const uint64_t head = head_.load(std::memory_order_acquire);
    uint64_t tail = tail_.load(std::memory_order_relaxed);
    // A WAV file's data cannot pass 4 GB; what would go beyond is dropped.
    const uint64_t limit = 0xFFFFFFF0u - 36u;
    while (tail < head) {
        const uint64_t slot = tail % kRingFrames;
        uint64_t run = head - tail;
        // fwrite needs contiguous memory, so a run stops at the ring's end: 10 frames from slot
        // 131070 go out as 2 and then 8.
        if (run > kRingFrames - slot) run = kRingFrames - slot;
        const size_t bytes = static_cast<size_t>(run) * 4;
        if (!failed_ && dataBytes_ + bytes <= limit) {
            failed_ = std::fwrite(&ring_[2 * slot], 1, bytes, file_) != bytes;
            if (!failed_) dataBytes_ += bytes;
        }
        // Advanced even when nothing was written, so a failed file does not leave the ring full.
        tail += run;
    }
    tail_.store(tail, std::memory_order_release);
}

void SimWavOutput::writerLoop() {
    while (!closing_.load(std::memory_order_acquire)) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Takes the frames added since the last pass.
    drain();
}

bool SimWavOutput::close() {
    if (!file_) return true;
    closing_.store(true);
    // After the join no other thread touches the file, dataBytes_ or failed_.
    if (writer_.joinable()) writer_.join();
    uint8_t header[44];
    makeHeader(header, static_cast<uint32_t>(dataBytes_));
    // The data is synced before the rename, so the final name is given only to a complete file.
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fwrite(header, 1, sizeof header, file_) == sizeof header && std::fflush(file_) == 0 &&
              ::fsync(fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    ring_.reset();
    ok = ok && std::rename(partPath_.c_str(), path_.c_str()) == 0;
    if (!ok) std::remove(partPath_.c_str());
    return ok;
}

} // namespace platform
