#pragma once
// A Platterbox channel on a simulated bus for the tests: a counter signal on its input (left counts up,
// right is its negation), its output captured, and a listener that checks what it is handed.

#include "engine/turntable/PlatterboxDevice.h"
#include "engine/turntable/PlatterboxHardwareIds.h"
#include "platform/usb/SimUsbBus.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CounterSignal : public platform::SimUsbSignal {
public:
    static constexpr int32_t kWrap = 30000;
    void fill(int16_t* frames, int32_t count) override;

private:
    int32_t next_ = 0;
};

class CaptureSink : public platform::SimUsbSink {
public:
    void consume(const int16_t* frames, int32_t count) override;
    std::vector<int16_t> frames() const;

private:
    mutable std::mutex lock_;
    std::vector<int16_t> frames_;
};

// Checks every block against the counter signal: a multiple of 128 frames, samples of exactly n / 32768,
// right = -left, and the counter running on by 0, 1 or 2 a frame (the step repeats or drops frames).
class CheckingListener : public PlatterboxListener {
public:
    void processBlock(float* left, float* right, uint32_t frames, int32_t deckIndex) override;

    // Replaces the audio with this value when set.
    std::atomic<bool> replace{false};
    float replacement = 0.5f;
    // The device whose ring level is sampled at each call, and the lock held during the call.
    const PlatterboxDevice* device = nullptr;
    std::mutex* audioLock = nullptr;

    std::atomic<uint64_t> calls{0};
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> badSizes{0};
    std::atomic<uint64_t> badSamples{0};
    std::atomic<uint64_t> badOrder{0};
    std::atomic<int32_t> wrongDeck{0};
    int32_t expectedDeck = 0;
    // Ring levels and steps seen, one per call (room made before streaming).
    std::vector<float> levels;
    std::vector<float> steps;

private:
    int32_t previous_ = -1;
};

struct PlatterboxRig {
    explicit PlatterboxRig(platform::SimUsbClock::Kind clock = platform::SimUsbClock::Kind::Virtual);
    ~PlatterboxRig();

    PlatterboxHardwareIds ids = PlatterboxHardwareIds::defaults();
    platform::SimUsbBus bus;
    CounterSignal signal;
    CaptureSink sink;
    platform::SimUsbChannel* channelA = nullptr;
    platform::SimUsbChannel* channelB = nullptr;
    CheckingListener listener;
    std::unique_ptr<PlatterboxDevice> device;

    bool start(int32_t deck = 0) { return device->start(deck, &listener, ids); }
    // Polls until the condition holds (true) or about ten seconds of real time pass (false).
    static bool eventually(const std::function<bool()>& condition);
    // Streams until the input has carried the given seconds of frames more.
    bool streamFor(double seconds);
};

// The device's marks from the first of the given kind on, as text ("C1!C2!...").
std::string markText(const PlatterboxMarks& marks);
