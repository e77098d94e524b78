/*
 * Plays an audio driver without hardware, answering the host's queries from a spec and handing it
 * buffer halves in alternation. createBuffers lays out the memory and keeps the callbacks, start
 * resets the half to 0, and every switch then goes through switchOnce, called either by the
 * driver's thread or by runSwitches. started_ gates both ways and ends the thread's loop. The
 * driver list builds each driver from a stored spec and remembers the latest.
 */
#include "platform/audio/SimAsioDriver.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform::asio {

SimAsioDriver::~SimAsioDriver() {
    stop();
}

AsioError SimAsioDriver::getChannels(int32_t* inputs, int32_t* outputs) {
    *inputs = spec_.inputs;
    *outputs = spec_.outputs;
    return AseOk;
}

AsioError SimAsioDriver::getLatencies(int32_t* input, int32_t* output) {
    *input = spec_.inputLatency;
    *output = spec_.outputLatency;
    return AseOk;
}

AsioError SimAsioDriver::getBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred,
                                       int32_t* granularity) {
    *minimum = *maximum = *preferred = spec_.bufferFrames;
    *granularity = 0;
    return AseOk;
}

AsioError SimAsioDriver::canSampleRate(double rate) {
    // The fraction is cut off before the lookup, so 44100.9 matches a listed 44100.
    return std::find(spec_.rates.begin(), spec_.rates.end(), static_cast<int32_t>(rate)) != spec_.rates.end()
               ? AseOk
               : AseNoClock;
}

AsioError SimAsioDriver::getSampleRate(double* rate) {
    *rate = rate_;
    return AseOk;
}

AsioError SimAsioDriver::setSampleRate(double rate) {
    if (canSampleRate(rate) != AseOk) return AseNoClock;
    rate_ = static_cast<int32_t>(rate);
    return AseOk;
}

AsioError SimAsioDriver::getClockSources(AsioClockSource* sources, int32_t* count) {
    // count carries the room in the array on entry and the number of entries written on return;
    // with room for 1 and two clocks, only the first is reported.
    const auto n = std::min<int32_t>(*count, static_cast<int32_t>(spec_.clocks.size()));
    for (int32_t i = 0; i < n; ++i) {
        sources[i] = AsioClockSource{};
        sources[i].index = i;
        sources[i].isCurrentSource = i == clock_;
        std::strncpy(sources[i].name, spec_.clocks[static_cast<size_t>(i)].c_str(),
                     sizeof sources[i].name - 1);
    }
    *count = n;
    return AseOk;
}

AsioError SimAsioDriver::setClockSource(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= spec_.clocks.size()) return AseInvalidParameter;
    clock_ = index;
    return AseOk;
}

AsioError SimAsioDriver::getChannelInfo(AsioChannelInfo* info) {
    const int32_t count = info->isInput ? spec_.inputs : spec_.outputs;
    if (info->channel < 0 || info->channel >= count) return AseInvalidParameter;
    info->type = spec_.type;
    info->group = 0;
    const std::string name = std::string(info->isInput ? "In " : "Out ") + std::to_string(info->channel + 1);
    std::strncpy(info->name, name.c_str(), sizeof info->name - 1);
    return AseOk;
}

AsioError SimAsioDriver::createBuffers(AsioBufferInfo* infos, int32_t count, int32_t frames,
                                       const AsioCallbacks* callbacks) {
    const auto half = static_cast<size_t>(frames) * static_cast<size_t>(sampleWidth(spec_.type));
    // Each channel's two halves lie side by side: with 64 frames of 4 bytes a half is 256 bytes,
    // so channel entry 1 gets offsets 512 and 768. The fill is not zero, so a half the host never
    // writes does not read as silence.
    memory_.assign(half * 2 * static_cast<size_t>(count), 0x5A);
    created_.assign(infos, infos + count);
    for (int32_t i = 0; i < count; ++i) {
        infos[i].buffers[0] = memory_.data() + half * 2 * static_cast<size_t>(i);
        infos[i].buffers[1] = memory_.data() + half * (2 * static_cast<size_t>(i) + 1);
        // Copied again once the pointers are set, so created() shows the buffers the host
        // received.
        created_[static_cast<size_t>(i)] = infos[i];
    }
    callbacks_ = *callbacks;
    // A driver asks what the host understands before it relies on it.
    if (callbacks_.asioMessage) {
        callbacks_.asioMessage(AsioSelectorSupported, AsioSupportsInputMonitor, nullptr, nullptr);
        callbacks_.asioMessage(AsioSupportsInputMonitor, 0, nullptr, nullptr);
    }
    return AseOk;
}

AsioError SimAsioDriver::disposeBuffers() {
    created_.clear();
    memory_.clear();
    return AseOk;
}

void SimAsioDriver::switchOnce() {
    if (timeInfo_ && callbacks_.bufferSwitchTimeInfo) {
        AsioTime time;
        time.flags = asioSystemTimeValid;
        // Simulated time advances 1 ms per completed switch whatever the real pace, so the third
        // switch reports 2000000 ns.
        time.systemTime = static_cast<uint64_t>(switches_.load()) * 1000000u;
        callbacks_.bufferSwitchTimeInfo(&time, index_, false);
    } else if (callbacks_.bufferSwitch) {
        callbacks_.bufferSwitch(index_, false);
    }
    // Flipped only after the callback returns, so nextIndex() read inside the callback still names
    // the half being handed over.
    index_ ^= 1;
    switches_.fetch_add(1);
}

AsioError SimAsioDriver::start() {
    if (spec_.refuseStart) return AseHwMalfunction;
    if (started_.exchange(true)) return AseOk;
    index_ = 0;
    if (spec_.threaded) {
        // The period is fixed here, so a later rate change affects the pacing only after a
        // restart. 64 frames at 48000 give about 1.33 ms; the lower bounds of 1 keep a zero rate
        // from dividing.
        const auto period = spec_.realClock ? std::chrono::nanoseconds(static_cast<int64_t>(
                                                  1e9 * std::max(spec_.bufferFrames, 1) / std::max(rate_, 1)))
                                            : std::chrono::nanoseconds(std::chrono::milliseconds(1));
        thread_ = std::thread([this, period] {
            auto deadline = std::chrono::steady_clock::now() + period;
            while (started_.load()) {
                switchOnce();
                std::this_thread::sleep_until(deadline);
                deadline += period;
                // After a long stall the pace goes on from now instead of rushing.
                const auto now = std::chrono::steady_clock::now();
                // The deadline has already moved on one period, so at 1 ms a wake up to 9 ms late
                // is caught up with switches back to back, and a later one restarts the pace.
                if (now > deadline + 8 * period) deadline = now + period;
            }
        });
    }
    return AseOk;
}

AsioError SimAsioDriver::stop() {
    started_.store(false);
    // Waits for a switch or sleep in progress, so no callback runs on the thread afterwards. In
    // threaded mode it must not be called from a callback, which would make the thread join
    // itself.
    if (thread_.joinable()) thread_.join();
    return AseOk;
}

int SimAsioDriver::runSwitches(int n) {
    // Refused in threaded mode, where the driver's thread is the one advancing index_.
    if (!started_.load() || spec_.threaded) return 0;
    for (int i = 0; i < n; ++i)
        switchOnce();
    return n;
}

AsioError SimAsioDriver::controlPanel() {
    ++panels_;
    if (spec_.requestResetOnPanel && callbacks_.asioMessage)
        callbacks_.asioMessage(AsioResetRequest, 0, nullptr, nullptr);
    return AseOk;
}

std::vector<std::string> SimAsioDriverList::names() {
    std::vector<std::string> list;
    for (const auto& [name, spec] : specs_)
        list.push_back(name);
    return list;
}

AsioError SimAsioDriverList::load(const std::string& name, std::unique_ptr<AsioDriver>& out) {
    const auto found = specs_.find(name);
    if (found == specs_.end()) return AseNotPresent;
    auto driver = std::make_unique<SimAsioDriver>(found->second);
    // The caller owns the driver through out; this plain pointer is valid only while the caller
    // keeps it alive.
    loaded_ = driver.get();
    ++loads_;
    out = std::move(driver);
    return AseOk;
}

} // namespace platform::asio
