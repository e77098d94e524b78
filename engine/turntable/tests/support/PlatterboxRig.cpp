/*
 * Streams a running counter through a simulated Platterbox channel and checks, block by block,
 * what the device hands its listener. Each frame carries the count on the left and its negation on
 * the right, so damaged, repeated or dropped frames show in the samples alone. Faults are tallied
 * in atomic counters instead of stopping the stream.
 */
#include "PlatterboxRig.h"

#include <cmath>
#include <thread>

void CounterSignal::fill(int16_t* frames, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        frames[2 * i] = static_cast<int16_t>(next_);
        frames[2 * i + 1] = static_cast<int16_t>(-next_);
        // The count stays within 0 to 29999, so both it and its negation fit 16 bits.
        next_ = next_ + 1 < kWrap ? next_ + 1 : 0;
    }
}

void CaptureSink::consume(const int16_t* frames, int32_t count) {
    std::lock_guard<std::mutex> hold(lock_);
    frames_.insert(frames_.end(), frames, frames + 2 * count);
}

std::vector<int16_t> CaptureSink::frames() const {
    std::lock_guard<std::mutex> hold(lock_);
    return frames_;
}

void CheckingListener::processBlock(float* left, float* right, uint32_t count, int32_t deckIndex) {
    // Declared outside the condition so that a lock, once taken, is held until the call returns.
    std::unique_lock<std::mutex> hold;
    if (audioLock) hold = std::unique_lock<std::mutex>(*audioLock);
    calls.fetch_add(1);
    frames.fetch_add(count);
    if (deckIndex != expectedDeck) wrongDeck.fetch_add(1);
    if (count == 0 || count % 128 != 0) badSizes.fetch_add(1);
    // Filling only the reserved room keeps push_back from allocating during the call; later
    // samples are dropped.
    if (device && levels.size() < levels.capacity()) {
        levels.push_back(device->ringLevel());
        steps.push_back(device->step());
    }
    for (uint32_t i = 0; i < count; ++i) {
        const float l = left[i] * 32768.0f;
        const float r = right[i] * 32768.0f;
        if (l != std::floor(l) || r != -l || l < 0.0f || l >= CounterSignal::kWrap) {
            badSamples.fetch_add(1);
            continue;
        }
        const auto value = static_cast<int32_t>(l);
        if (previous_ >= 0) {
            // Adding the wrap keeps the distance positive: 29999 to 1 gives 2 and passes, while
            // one step back gives 29999 and counts as bad order.
            const int32_t ahead = (value - previous_ + CounterSignal::kWrap) % CounterSignal::kWrap;
            if (ahead > 2) badOrder.fetch_add(1);
        }
        previous_ = value;
        if (replace.load()) left[i] = right[i] = replacement;
    }
}

PlatterboxRig::PlatterboxRig(platform::SimUsbClock::Kind clock) : bus(clock) {
    bus.addLoader(*ids.loader);
    channelA = &bus.addChannel(*ids.channelA, &signal, &sink);
    channelB = &bus.addChannel(*ids.channelB, nullptr, nullptr);
    device = std::make_unique<PlatterboxDevice>(bus);
    listener.device = device.get();
    listener.levels.reserve(4096);
    listener.steps.reserve(4096);
}

PlatterboxRig::~PlatterboxRig() {
    // The device goes first, while the bus and listener it was given still exist.
    device.reset();
}

bool PlatterboxRig::eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 10000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

bool PlatterboxRig::streamFor(double seconds) {
    const int64_t until = channelA->inputFrames() + static_cast<int64_t>(seconds * 44100.0);
    return eventually([&] { return channelA->inputFrames() >= until; });
}

std::string markText(const PlatterboxMarks& marks) {
    PlatterboxMark recent[PlatterboxMarks::kHistory];
    const int32_t count = marks.recent(recent, PlatterboxMarks::kHistory);
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += PlatterboxMarks::text(recent[i]);
    return text;
}
