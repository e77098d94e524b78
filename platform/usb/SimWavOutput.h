#pragma once
// A simulated device's output written to a 16-bit stereo WAV file at 44100 Hz. consume() runs on the
// streaming thread: it only copies into a lock-free ring (about three seconds; frames that find no room are
// counted as lost); a writer thread of its own moves them to the file. The file is written beside its target
// and put in place when the output is closed. open and close belong to one owner thread, and close comes
// only after the streaming has stopped.

#include "platform/usb/SimUsbSignal.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace platform {

class SimWavOutput : public SimUsbSink {
public:
    SimWavOutput() = default;
    SimWavOutput(const SimWavOutput&) = delete;
    SimWavOutput& operator=(const SimWavOutput&) = delete;
    ~SimWavOutput() override;

    bool open(const std::string& nativePath, std::string& error);
    void consume(const int16_t* frames, int32_t count) override;
    // Writes what is left, completes the header and renames the file into place; false on a failed write.
    bool close();

    uint64_t framesLost() const { return lost_.load(std::memory_order_relaxed); }

private:
    static constexpr uint64_t kRingFrames = 1u << 17;

    void writerLoop();
    void drain();

    std::unique_ptr<int16_t[]> ring_;
    std::atomic<uint64_t> head_{0}; // frames consumed so far (streaming thread)
    std::atomic<uint64_t> tail_{0}; // frames written so far (writer thread)
    std::atomic<uint64_t> lost_{0};
    std::atomic<bool> closing_{false};
    std::thread writer_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    uint64_t dataBytes_ = 0;
    std::string path_;
    std::string partPath_;
};

} // namespace platform
