#pragma once
// The host side of one ASIO driver: loads and initialises it through the driver list, creates its double
// buffers for the requested channels, receives its four callbacks and turns each buffer switch into one call
// of process with the delivered channels' half buffers. Channels carry AsioChannelFlags: BufferRequested (a
// driver buffer is made for it), Delivered (handed to process), InputMark and OutputMark. After a load,
// inputs 0 and 1 hold 5 and outputs 0 and 1 hold 9 (requested, not delivered), where they exist.
//
// One process-wide current host receives the driver callbacks: the host that loaded last, until it unloads.
//
// Threads. The control thread loads, starts, stops and changes flags. The driver's thread runs the switch
// handler, chosen by the control thread with an atomic store and read once a switch: firstSwitch builds the
// delivered lists (no allocation: the tables are made at load), steadySwitch clears the delivered output
// halves, calls process and reports output ready, stoppingSwitch only clears and drops the callback-active
// flag, which stop waits for (bounded by time) before it stops the driver.

#include "ab/src/AbStatus.h"
#include "platform/audio/AsioDriver.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum AsioChannelFlags : uint32_t {
    BufferRequested = 1,
    Delivered = 2,
    InputMark = 4,
    OutputMark = 8,
};

class AsioHost {
public:
    AsioHost(std::shared_ptr<platform::asio::AsioDriverList> drivers, std::string name, void* window);
    virtual ~AsioHost();
    AsioHost(const AsioHost&) = delete;
    AsioHost& operator=(const AsioHost&) = delete;

    // The delivered channels of one switch; the time words are not used by the device.
    virtual void process(void* const* inputs, int32_t inputCount, const int32_t* inputChannels,
                         void* const* outputs, int32_t outputCount, const int32_t* outputChannels,
                         uint32_t timeLow, uint32_t timeHigh);

    platform::asio::AsioError load(bool on);
    platform::asio::AsioError start(bool on);
    bool isLoaded() const { return loaded_; }
    // Started, and the driver still able to stream (a driver whose server went away is not).
    bool isRunning() const { return running_ && !(driver_ && driver_->lost()); }
    const std::string& name() const { return name_; }

    platform::asio::AsioError sampleBytes(int32_t* bytes, bool input);
    platform::asio::AsioSampleType sampleType(bool input);
    platform::asio::AsioError setSampleRate(int32_t rate);
    int32_t sampleRate();
    platform::asio::AsioError channels(int32_t* inputs, int32_t* outputs);
    platform::asio::AsioError latencies(int32_t* input, int32_t* output);
    platform::asio::AsioError bufferSize(int32_t* preferred);
    std::vector<int32_t> rateList();
    AbStatus setFlag(bool input, int32_t channel, AsioChannelFlags flag, bool on);
    uint8_t flag(bool input, int32_t channel, AsioChannelFlags flag) const;
    std::string channelName(bool input, int32_t channel);
    platform::asio::AsioError clockSources(std::vector<platform::asio::AsioClockSource>& sources);
    platform::asio::AsioError setClock(int32_t index);
    // Shows the driver's panel (stopping around it); the reset-requested flag.
    bool controlPanel();
    void rearm();
    bool resetRequested() const { return resetRequested_.load(std::memory_order_acquire); }
    void clearResetRequest() { resetRequested_.store(false, std::memory_order_release); }
    int32_t inputChannelCount() const { return inputChannels_; }
    int32_t outputChannelCount() const { return outputChannels_; }
    int32_t createdBuffers() const { return static_cast<int32_t>(used_); }

    // asioMessage.
    int32_t handleMessage(int32_t selector, int32_t value);

    // The driver callbacks.
    static void bufferSwitch(int32_t index, bool direct);
    static platform::asio::AsioTime* bufferSwitchTimeInfo(platform::asio::AsioTime* params, int32_t index,
                                                          bool direct);
    static int32_t asioMessage(int32_t selector, int32_t value, void* message, double* opt);
    static void sampleRateDidChange(double rate);

private:
    enum class Handler { None, First, Steady, Stopping };

    void runSwitch(const platform::asio::AsioTime* time, int32_t index);
    void firstSwitch(const platform::asio::AsioTime* time, int32_t index);
    void steadySwitch(const platform::asio::AsioTime* time, int32_t index);
    void stoppingSwitch(int32_t index);
    void zeroHalf(const platform::asio::AsioBufferInfo& info, int half);
    void freeTables();

    std::shared_ptr<platform::asio::AsioDriverList> drivers_;
    std::unique_ptr<platform::asio::AsioDriver> driver_;
    platform::asio::AsioCallbacks callbacks_;
    std::atomic<Handler> handler_{Handler::None};
    std::string name_;
    void* window_;
    bool initialised_ = false;
    bool loaded_ = false;
    bool running_ = false;
    std::atomic<bool> callbackActive_{false};
    std::atomic<bool> resetRequested_{false};
    bool inputMonitorSupported_ = false;

    std::vector<platform::asio::AsioBufferInfo> infos_;
    size_t used_ = 0;
    std::vector<void*> deliveredIn_[2];
    std::vector<void*> deliveredOut_[2];
    std::vector<int32_t> deliveredInChannels_;
    std::vector<int32_t> deliveredOutChannels_;
    int32_t deliveredInputs_ = 0;
    int32_t deliveredOutputs_ = 0;
    std::vector<std::atomic<uint32_t>> inputFlags_;
    std::vector<std::atomic<uint32_t>> outputFlags_;
    std::vector<int32_t> marks_;
    int32_t inputChannels_ = 0;
    int32_t outputChannels_ = 0;
    int32_t inputHalfBytes_ = 0;
    int32_t outputHalfBytes_ = 0;
};
