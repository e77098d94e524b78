#pragma once
// A simulated ASIO driver for tests: chosen channels, sample type, rates, latencies and clock sources; its
// buffer switches run when the test asks (on the test's thread) or, once started in threaded mode, from a
// thread of its own every millisecond, or with real-clock pacing every buffer length of the monotonic clock
// at the driver's rate, as a sound card would. The driver list hands out drivers by name and keeps the newest
// one loaded where the test can reach it.

#include "platform/audio/AsioDriver.h"

#include <atomic>
#include <map>
#include <thread>

namespace platform::asio {

struct SimAsioSpec {
    int32_t inputs = 2;
    int32_t outputs = 2;
    AsioSampleType type = AsioInt32LSB;
    int32_t bufferFrames = 64;
    std::vector<int32_t> rates{44100, 48000};
    int32_t inputLatency = 64;
    int32_t outputLatency = 128;
    std::vector<std::string> clocks{"Internal"};
    bool threaded = false;
    bool realClock = false; // threaded switches a buffer length apart
    bool refuseInit = false;
    bool refuseStart = false; // start answers AseHwMalfunction
    bool requestResetOnPanel = false;
};

class SimAsioDriver : public AsioDriver {
public:
    explicit SimAsioDriver(SimAsioSpec spec)
        : spec_(std::move(spec)), rate_(spec_.rates.empty() ? 44100 : spec_.rates[0]) {}
    ~SimAsioDriver() override;

    const SimAsioSpec& spec() const { return spec_; }
    void setOutputLatency(int32_t frames) { spec_.outputLatency = frames; }
    void setRate(int32_t rate) { rate_ = rate; }
    // Runs n buffer switches on the calling thread; the number run (0 when not started).
    int runSwitches(int n);
    int64_t switches() const { return switches_.load(); }
    int32_t createdCount() const { return static_cast<int32_t>(created_.size()); }
    const std::vector<AsioBufferInfo>& created() const { return created_; }
    bool started() const { return started_.load(); }
    int panels() const { return panels_; }
    // The half a switch hands over next.
    int32_t nextIndex() const { return index_; }
    void setTimeInfo(bool on) { timeInfo_ = on; }

    bool init(void*) override { return !spec_.refuseInit; }
    AsioError getChannels(int32_t* inputs, int32_t* outputs) override;
    AsioError getLatencies(int32_t* input, int32_t* output) override;
    AsioError getBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred,
                            int32_t* granularity) override;
    AsioError canSampleRate(double rate) override;
    AsioError getSampleRate(double* rate) override;
    AsioError setSampleRate(double rate) override;
    AsioError getClockSources(AsioClockSource* sources, int32_t* count) override;
    AsioError setClockSource(int32_t index) override;
    AsioError getChannelInfo(AsioChannelInfo* info) override;
    AsioError createBuffers(AsioBufferInfo* infos, int32_t count, int32_t frames,
                            const AsioCallbacks* callbacks) override;
    AsioError disposeBuffers() override;
    AsioError start() override;
    AsioError stop() override;
    AsioError controlPanel() override;
    AsioError future(int32_t, void*) override { return AseInvalidParameter; }
    AsioError outputReady() override { return AseOk; }

private:
    void switchOnce();

    SimAsioSpec spec_;
    int32_t rate_;
    int32_t clock_ = 0;
    std::vector<AsioBufferInfo> created_;
    std::vector<uint8_t> memory_;
    AsioCallbacks callbacks_{};
    std::atomic<bool> started_{false};
    std::atomic<int64_t> switches_{0};
    int32_t index_ = 0;
    int panels_ = 0;
    bool timeInfo_ = false;
    std::thread thread_;
};

class SimAsioDriverList : public AsioDriverList {
public:
    void add(std::string name, SimAsioSpec spec) { specs_[std::move(name)] = std::move(spec); }
    SimAsioDriver* loaded() const { return loaded_; }
    int loads() const { return loads_; }

    std::vector<std::string> names() override;
    AsioError load(const std::string& name, std::unique_ptr<AsioDriver>& out) override;

private:
    std::map<std::string, SimAsioSpec> specs_;
    SimAsioDriver* loaded_ = nullptr;
    int loads_ = 0;
};

} // namespace platform::asio
