#pragma once
// Simulated double-buffered wave devices for tests: devices with chosen rates and channel counts, output
// buffers that complete when the test says so (oldest first), input buffers the test fills, and counts of
// what the back-end did. The stream thread waits on a condition variable.
//
// As a sound card that plays by itself (the program's simulated devices): with real-clock pacing an open
// output device finishes its oldest buffer every buffer length of the monotonic clock, and the input device
// fills its oldest one with silence likewise, on a pacing thread of the system; the play position can be
// the frames of the buffers finished, and the clock the back-end stamps with the program's own.
//
// Any thread: one lock guards the devices' queues and the signals.

#include "platform/audio/WaveApi.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::wave {

struct SimWaveDeviceSpec {
    std::string name;
    std::vector<int> rates{44100, 48000}; // accepted rates (stereo, 16 bits)
    int maxChannels = 2;                  // 16 or more: every count is accepted
};

class SimWaveSystem : public WaveSystem {
public:
    SimWaveSystem(std::vector<SimWaveDeviceSpec> outputs, std::vector<SimWaveDeviceSpec> inputs);
    ~SimWaveSystem() override;

    // For output devices opened from now on.
    void setRealClockPacing(bool paced) { paced_ = paced; }
    // PlayPosition from the frames of the finished output buffers instead of setPosition.
    void setCountedPosition(bool counted) { counted_ = counted; }
    // timeGetTime from this clock instead of the time the test sets (null: the test's).
    void setClock(uint32_t (*clock)()) { clock_ = clock; }

    void setOpenRefused(bool output, bool refused) { (output ? refuseOut_ : refuseIn_) = refused; }
    void setTime(uint32_t ms) { now_ = ms; }
    void setPosition(uint32_t samples);
    void setPositionFails(bool fails);

    // Marks the oldest queued output buffer done and wakes the stream thread; false when none is queued.
    bool completeOutput();
    // Fills the oldest queued input buffer with the value and marks it done; false when none is queued.
    bool completeInput(int16_t value);
    // Waits until the back-end has written n output buffers since the device was opened (at most 5 s).
    bool waitForWrites(int n);
    int writes();
    // The samples of the newest written output buffer.
    std::vector<int16_t> lastWritten();
    bool outputOpen();
    bool inputOpen();
    int queuedInputs();

    int outCount() override { return static_cast<int>(outputs_.size()); }
    bool outName(int index, std::string& name) override;
    WaveResult queryOut(int index, const WaveFormat& format) override;
    int inCount() override { return static_cast<int>(inputs_.size()); }
    bool inName(int index, std::string& name) override;
    WaveResult queryIn(int index, const WaveFormat& format) override;
    WaveResult openOut(int index, const WaveFormat& format, uint32_t bufferFrames, WaveSignals& signals,
                       std::unique_ptr<WaveOut>& out) override;
    WaveResult openIn(int index, const WaveFormat& format, uint32_t bufferFrames, WaveSignals& signals,
                      std::unique_ptr<WaveIn>& out) override;
    std::unique_ptr<WaveSignals> makeSignals() override;
    std::string errorText(WaveResult result) override;
    uint32_t timeGetTime() override { return clock_ ? clock_() : now_; }
    void sleepMilliseconds(uint32_t) override {}

    // The devices' and signals' own part.
    struct State;
    State& state() { return *state_; }

private:
    std::vector<SimWaveDeviceSpec> outputs_;
    std::vector<SimWaveDeviceSpec> inputs_;
    bool refuseOut_ = false;
    bool refuseIn_ = false;
    bool paced_ = false;
    bool counted_ = false;
    uint32_t (*clock_)() = nullptr;
    uint32_t now_ = 0;
    std::shared_ptr<State> state_;
};

struct SimWaveSystem::State {
    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    bool outputDone = false;
    bool inputDone = false;
    bool outOpen = false;
    bool inOpen = false;
    std::deque<WaveHeader*> outQueue;
    std::deque<WaveHeader*> inQueue;
    int writes = 0;
    std::vector<int16_t> lastWritten;
    uint32_t position = 0;
    bool positionFails = false;
    bool counted = false;
    int outChannels = 2;
    // The real-clock pacing of the open output device.
    std::thread pacer;
    bool pacing = false;

    // Marks the oldest queued output buffer done (under the lock); false when none is queued.
    bool finishOutput();
    bool finishInput(int16_t value);
    void startPacer(uint32_t bufferFrames, int rate);
    void stopPacer();
};

} // namespace platform::wave
