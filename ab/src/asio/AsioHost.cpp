/*
 * Takes one ASIO driver through loading, starting, switching, stopping and unloading. The driver's
 * callbacks carry no instance pointer, so load publishes the host in currentHost and the static
 * callbacks look it up there. Control calls and the driver's thread meet in handler_: start sets
 * First, the first switch builds the delivered lists and moves on to Steady, and a stop sets
 * Stopping and waits on callbackActive_ for one last silent switch. BufferRequested takes effect
 * at start, Delivered at a first switch.
 */
#include "ab/src/asio/AsioHost.h"

#include "platform/clock/Sleep.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace platform::asio;

namespace {

// The host that receives every driver callback. There is one slot for the process, and the host
// loaded last holds it.
std::atomic<AsioHost*> currentHost{nullptr};

// Both the room offered to the driver and the cap on the count it reports back.
constexpr int32_t maxClockSources = 32;
// How long stopping waits for the driver's last switch before it stops the driver anyway: a few of its
// periods, and never less than a moment.
constexpr uint32_t stopWaitFloorMs = 50;
constexpr uint32_t stopWaitPeriods = 4;

} // namespace

// The driver is given the address of callbacks_ when buffers are created, so the table is a member
// that lives as long as the host.
AsioHost::AsioHost(std::shared_ptr<AsioDriverList> drivers, std::string name, void* window)
    : drivers_(std::move(drivers)), name_(std::move(name)), window_(window) {
    callbacks_.bufferSwitch = &AsioHost::bufferSwitch;
    callbacks_.sampleRateDidChange = &AsioHost::sampleRateDidChange;
    callbacks_.asioMessage = &AsioHost::asioMessage;
    callbacks_.bufferSwitchTimeInfo = &AsioHost::bufferSwitchTimeInfo;
}

// By now the derived part is gone and process means the empty base version, so a subclass whose
// process uses its own state has to unload before this point.
AsioHost::~AsioHost() {
    if (loaded_) load(false);
}

// A host without an override plays silence, since the outputs are cleared before each call.
void AsioHost::process(void* const*, int32_t, const int32_t*, void* const*, int32_t, const int32_t*, uint32_t,
                       uint32_t) {}

// Any failure while opening lets the driver object go again and leaves loaded_ false, so the calls
// that check it keep refusing.
AsioError AsioHost::load(bool on) {
    if (!on) {
        // Stopping needs the driver object and the tables, so it comes before both are released.
        if (running_) start(false);
        // Exiting the driver is letting its object go.
        AsioHost* self = this;
        // Clears the slot only if it still holds this host; another one loaded later keeps it. A
        // failed exchange overwrites its first argument, hence the local copy of this.
        currentHost.compare_exchange_strong(self, nullptr);
        driver_.reset();
        initialised_ = false;
        freeTables();
        loaded_ = false;
        return AseOk;
    }
    if (loaded_) return AseOk;
    if (!drivers_ || drivers_->load(name_, driver_) != AseOk || !driver_) {
        driver_.reset();
        return AseNotPresent;
    }
    if (!driver_->init(window_)) {
        driver_.reset();
        return AseNotPresent;
    }
    initialised_ = true;
    const AsioError result = driver_->getChannels(&inputChannels_, &outputChannels_);
    if (result != AseOk) {
        driver_.reset();
        initialised_ = false;
        return result;
    }
    // Room for every channel of both directions, which start relies on when it fills infos_
    // without a bounds check.
    const auto total = static_cast<size_t>(inputChannels_ + outputChannels_);
    infos_.assign(total, AsioBufferInfo{});
    for (int half = 0; half < 2; ++half) {
        deliveredIn_[half].assign(static_cast<size_t>(inputChannels_), nullptr);
        deliveredOut_[half].assign(static_cast<size_t>(outputChannels_), nullptr);
    }
    deliveredInChannels_.assign(static_cast<size_t>(inputChannels_), 0);
    deliveredOutChannels_.assign(static_cast<size_t>(outputChannels_), 0);
    // Atomics can be neither copied nor moved, so the vector is built at its size and moved in
    // whole instead of being resized.
    inputFlags_ = std::vector<std::atomic<uint32_t>>(static_cast<size_t>(inputChannels_));
    outputFlags_ = std::vector<std::atomic<uint32_t>>(static_cast<size_t>(outputChannels_));
    marks_.assign(total, 0);
    // The first two channels of each direction start out requested: a driver with 1 input and 8
    // outputs gets input 0 and outputs 0 and 1.
    for (int32_t c = 0; c < 2; ++c) {
        if (c < inputChannels_) inputFlags_[static_cast<size_t>(c)] = BufferRequested | InputMark;
        if (c < outputChannels_) outputFlags_[static_cast<size_t>(c)] = BufferRequested | OutputMark;
    }
    // Published after the tables are filled; the release pairs with the acquire in the callbacks,
    // so a callback that finds the host also sees its tables.
    currentHost.store(this, std::memory_order_release);
    loaded_ = true;
    return AseOk;
}

void AsioHost::freeTables() {
    infos_.clear();
    used_ = 0;
    for (int half = 0; half < 2; ++half) {
        deliveredIn_[half].clear();
        deliveredOut_[half].clear();
    }
    deliveredInChannels_.clear();
    deliveredOutChannels_.clear();
    deliveredInputs_ = deliveredOutputs_ = 0;
    inputFlags_.clear();
    outputFlags_.clear();
    marks_.clear();
    inputChannels_ = outputChannels_ = 0;
}

// Skips a half the driver gave no memory for, and a direction whose sample width is unknown, where
// the byte count is 0.
void AsioHost::zeroHalf(const AsioBufferInfo& info, int half) {
    const int32_t bytes = info.isInput ? inputHalfBytes_ : outputHalfBytes_;
    if (info.buffers[half] && bytes > 0) std::memset(info.buffers[half], 0, static_cast<size_t>(bytes));
}

// Creates the buffers and sets the stream going, or winds it down. Repeating the current state is
// harmless in both directions: stopping an idle stream and starting a live one return AseOk.
AsioError AsioHost::start(bool on) {
    if (!on) {
        if (!running_) return AseOk;
        // Raised before the handler changes. In the other order a switch could drop the flag
        // before it was raised, and the wait would run to its limit.
        callbackActive_.store(true, std::memory_order_release);
        handler_.store(Handler::Stopping, std::memory_order_release);
        // The next switch clears its half and drops the flag; a driver that has stopped switching is not
        // waited for beyond the limit.
        int32_t frames = 0;
        bufferSize(&frames);
        const int32_t rate = sampleRate();
        // Whole milliseconds: 512 frames at 48000 Hz give 10, so the wait lasts at most 50 + 4 *
        // 10 = 90 ms. An unknown rate or size leaves just the 50.
        const uint32_t periodMs =
            rate > 0 && frames > 0 ? static_cast<uint32_t>(int64_t(frames) * 1000 / rate) : 0;
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(stopWaitFloorMs + stopWaitPeriods * periodMs);
        while (callbackActive_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            platform::sleepMilliseconds(1);
        driver_->stop();
        // From here a late switch returns at once; this has to be in place before the buffers are
        // disposed of.
        handler_.store(Handler::None, std::memory_order_release);
        deliveredInputs_ = deliveredOutputs_ = 0;
        inputHalfBytes_ = outputHalfBytes_ = 0;
        const AsioError result = driver_->disposeBuffers();
        used_ = 0;
        running_ = false;
        return result;
    }
    // A stream whose driver went away is let go before it is made again.
    if (running_ && driver_->lost()) start(false);
    if (running_) return AseOk;
    if (!loaded_) return AbNotReady;
    used_ = 0;
    // Requested channels are packed without gaps, inputs before outputs, so an index into infos_
    // is not a channel number; the channel field holds that.
    for (int32_t c = 0; c < inputChannels_; ++c)
        if (inputFlags_[static_cast<size_t>(c)] & BufferRequested)
            infos_[used_++] = {true, c, {nullptr, nullptr}};
    int32_t requestedOutputs = 0;
    for (int32_t c = 0; c < outputChannels_; ++c)
        if (outputFlags_[static_cast<size_t>(c)] & BufferRequested) {
            infos_[used_++] = {false, c, {nullptr, nullptr}};
            ++requestedOutputs;
        }
    // A stereo pair is always complete.
    if (outputChannels_ == 2 && requestedOutputs == 1) {
        // With only output 1 requested this adds output 0, and the other way round. The added
        // channel's flags stay as they are, so it gets a buffer but is delivered only if its own
        // Delivered bit is set.
        const int32_t other = (outputFlags_[0] & BufferRequested) ? 1 : 0;
        infos_[used_++] = {false, other, {nullptr, nullptr}};
    }
    int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    AsioError result = driver_->getBufferSize(&minimum, &maximum, &preferred, &granularity);
    if (result != AseOk) {
        running_ = false;
        return result;
    }
    // The driver writes the addresses of both halves into infos_.
    result = driver_->createBuffers(infos_.data(), static_cast<int32_t>(used_), preferred, &callbacks_);
    if (result != AseOk) {
        driver_->disposeBuffers();
        used_ = 0;
        running_ = false;
        return result;
    }
    int32_t width = 0;
    sampleBytes(&width, true);
    // Bytes for one channel's half: 512 frames of 3-byte samples are 1536. An unknown type has
    // width 0, which turns the clearing into a no-op.
    inputHalfBytes_ = preferred * width;
    sampleBytes(&width, false);
    outputHalfBytes_ = preferred * width;
    // Both halves are silenced before the driver starts, so it does not play whatever the fresh
    // memory held.
    for (size_t i = 0; i < used_; ++i) {
        zeroHalf(infos_[i], 0);
        zeroHalf(infos_[i], 1);
    }
    // Set before the driver starts, because switches may arrive before its start call has
    // returned.
    handler_.store(Handler::First, std::memory_order_release);
    // True only once the driver has sent the input monitor message to handleMessage.
    if (inputMonitorSupported_) {
        AsioInputMonitor monitor;
        driver_->future(asioSetInputMonitor, &monitor);
    }
    callbackActive_.store(true, std::memory_order_release);
    result = driver_->start();
    if (result != AseOk) {
        // A driver that did not start leaves nothing streaming: no buffers and no running flag.
        handler_.store(Handler::None, std::memory_order_release);
        inputHalfBytes_ = outputHalfBytes_ = 0;
        driver_->disposeBuffers();
        used_ = 0;
        return result;
    }
    running_ = true;
    return result;
}

// Lets the next switch rebuild the delivered lists on the driver's own thread, so they do not
// change under a switch that is using them.
void AsioHost::rearm() {
    handler_.store(Handler::First, std::memory_order_release);
}

// The index names the buffer half, so anything but 0 and 1 is dropped before it can index the
// two-element arrays.
void AsioHost::runSwitch(const AsioTime* time, int32_t index) {
    if (index != 0 && index != 1) return;
    switch (handler_.load(std::memory_order_acquire)) {
    case Handler::None:
        return;
    case Handler::First:
        firstSwitch(time, index);
        return;
    case Handler::Steady:
        steadySwitch(time, index);
        return;
    case Handler::Stopping:
        stoppingSwitch(index);
        return;
    }
}

// Packs the channels marked Delivered into parallel lists for each half. With outputs 0 to 3
// buffered and 1 and 3 delivered, slots 0 and 1 hold the buffers of 1 and 3, and the channel list
// reads 1, 3.
void AsioHost::firstSwitch(const AsioTime* time, int32_t index) {
    deliveredInputs_ = deliveredOutputs_ = 0;
    for (size_t i = 0; i < used_; ++i) {
        const AsioBufferInfo& info = infos_[i];
        const auto channel = static_cast<size_t>(info.channel);
        const uint32_t flags = info.isInput ? inputFlags_[channel].load(std::memory_order_relaxed)
                                            : outputFlags_[channel].load(std::memory_order_relaxed);
        marks_[i] = 0;
        if (!(flags & Delivered)) continue;
        marks_[i] = 1;
        if (info.isInput) {
            deliveredIn_[0][static_cast<size_t>(deliveredInputs_)] = info.buffers[0];
            deliveredIn_[1][static_cast<size_t>(deliveredInputs_)] = info.buffers[1];
            deliveredInChannels_[static_cast<size_t>(deliveredInputs_++)] = info.channel;
        } else {
            deliveredOut_[0][static_cast<size_t>(deliveredOutputs_)] = info.buffers[0];
            deliveredOut_[1][static_cast<size_t>(deliveredOutputs_)] = info.buffers[1];
            deliveredOutChannels_[static_cast<size_t>(deliveredOutputs_++)] = info.channel;
        }
    }
    // Covers the undelivered channels too: steadySwitch clears delivered outputs only, so a
    // channel just taken out of delivery would go on repeating its last contents.
    for (size_t i = 0; i < used_; ++i) {
        zeroHalf(infos_[i], 0);
        zeroHalf(infos_[i], 1);
    }
    // Only a switch that is still the first one hands over: a stop may have come in between.
    Handler expected = Handler::First;
    handler_.compare_exchange_strong(expected, Handler::Steady, std::memory_order_acq_rel);
    // The same switch is also processed, so rebuilding the lists costs no period.
    steadySwitch(time, index);
}

// Delivered outputs are cleared first, so whatever process leaves unwritten is silence and not the
// half's previous contents.
void AsioHost::steadySwitch(const AsioTime* time, int32_t index) {
    const auto half = static_cast<size_t>(index);
    for (int32_t i = 0; i < deliveredOutputs_; ++i)
        if (deliveredOut_[half][static_cast<size_t>(i)])
            std::memset(deliveredOut_[half][static_cast<size_t>(i)], 0,
                        static_cast<size_t>(outputHalfBytes_));
    // The plain bufferSwitch callback brings no time record; 0 then stands for an unknown time.
    // The 64-bit value is passed on as its low and high 32 bits.
    const uint64_t systemTime = time && time->flags ? time->systemTime : 0;
    process(deliveredIn_[half].data(), deliveredInputs_, deliveredInChannels_.data(),
            deliveredOut_[half].data(), deliveredOutputs_, deliveredOutChannels_.data(),
            static_cast<uint32_t>(systemTime), static_cast<uint32_t>(systemTime >> 32));
    // Comes after process, since it tells the driver that this half's output is complete.
    driver_->outputReady();
}

// Leaves silence in the half and does not call process, so the client sees no block once a stop
// has begun.
void AsioHost::stoppingSwitch(int32_t index) {
    const auto half = static_cast<size_t>(index);
    for (int32_t i = 0; i < deliveredOutputs_; ++i)
        if (deliveredOut_[half][static_cast<size_t>(i)])
            std::memset(deliveredOut_[half][static_cast<size_t>(i)], 0,
                        static_cast<size_t>(outputHalfBytes_));
    driver_->outputReady();
    // Dropped last: start may go on to stop the driver and dispose of the buffers as soon as it
    // sees the flag fall.
    callbackActive_.store(false, std::memory_order_release);
}

void AsioHost::bufferSwitch(int32_t index, bool) {
    AsioHost* host = currentHost.load(std::memory_order_acquire);
    if (host) host->runSwitch(nullptr, index);
}

AsioTime* AsioHost::bufferSwitchTimeInfo(AsioTime* params, int32_t index, bool) {
    AsioHost* host = currentHost.load(std::memory_order_acquire);
    if (host) host->runSwitch(params, index);
    return params;
}

int32_t AsioHost::asioMessage(int32_t selector, int32_t value, void*, double*) {
    AsioHost* host = currentHost.load(std::memory_order_acquire);
    return host ? host->handleMessage(selector, value) : 0;
}

// Nothing to update, as sampleRate() asks the driver each time.
void AsioHost::sampleRateDidChange(double) {}

int32_t AsioHost::handleMessage(int32_t selector, int32_t value) {
    switch (selector) {
    case AsioSelectorSupported:
        return value == AsioEngineVersion || value == AsioResetRequest || value == AsioResyncRequest ||
                       value == AsioLatenciesChanged || value == AsioSupportsTimeInfo ||
                       value == AsioSupportsTimeCode || value == AsioSupportsInputMonitor
                   ? 1
                   : 0;
    case AsioEngineVersion:
        return 2;
    case AsioResetRequest:
        // Only recorded, because this runs inside a call from the driver; controlPanel reports it
        // to its caller.
        resetRequested_.store(true, std::memory_order_release);
        return 1;
    // Declined: the buffers and half sizes are fixed from start to stop.
    case AsioBufferSizeChange:
        return 0;
    case AsioResyncRequest:
    case AsioLatenciesChanged:
    case AsioSupportsTimeInfo:
    case AsioSupportsTimeCode:
        return 1;
    case AsioMmcCommand:
        return 0;
    case AsioSupportsInputMonitor:
        inputMonitorSupported_ = true;
        return 1;
    default:
        return 0;
    }
}

// Channel 0 speaks for its whole direction. A type of -1 means that there is no driver or that it
// gave no answer.
AsioSampleType AsioHost::sampleType(bool input) {
    AsioChannelInfo info;
    info.channel = 0;
    info.isInput = input;
    if (!loaded_ || driver_->getChannelInfo(&info) != AseOk) return static_cast<AsioSampleType>(-1);
    return info.type;
}

AsioError AsioHost::sampleBytes(int32_t* bytes, bool input) {
    *bytes = 0;
    if (!loaded_) return AseNotPresent;
    AsioChannelInfo info;
    info.channel = 0;
    info.isInput = input;
    if (driver_->getChannelInfo(&info) != AseOk) return AseNotPresent;
    *bytes = sampleWidth(info.type);
    // A type without a known width counts as a failure, so success implies a positive width.
    return *bytes ? AseOk : AseNotPresent;
}

AsioError AsioHost::setSampleRate(int32_t rate) {
    if (!loaded_) return AseNotPresent;
    // Asked first, so that a rate the driver cannot do does not interrupt a running stream.
    const AsioError can = driver_->canSampleRate(rate);
    if (can != AseOk) return can;
    if (!running_) return driver_->setSampleRate(rate);
    start(false);
    const AsioError result = driver_->setSampleRate(rate);
    start(true);
    return result;
}

int32_t AsioHost::sampleRate() {
    double rate = 0;
    if (!loaded_ || driver_->getSampleRate(&rate) != AseOk) return 0;
    return static_cast<int32_t>(rate);
}

AsioError AsioHost::channels(int32_t* inputs, int32_t* outputs) {
    *inputs = *outputs = 0;
    if (!loaded_) return AseNotPresent;
    return driver_->getChannels(inputs, outputs);
}

AsioError AsioHost::latencies(int32_t* input, int32_t* output) {
    *input = *output = 0;
    if (!loaded_) return AseNotPresent;
    return driver_->getLatencies(input, output);
}

AsioError AsioHost::bufferSize(int32_t* preferred) {
    *preferred = 0;
    if (!loaded_) return AseNotPresent;
    int32_t minimum = 0, maximum = 0, granularity = 0;
    return driver_->getBufferSize(&minimum, &maximum, preferred, &granularity);
}

std::vector<int32_t> AsioHost::rateList() {
    std::vector<int32_t> rates;
    if (!loaded_) return rates;
    // The driver has no call that lists its rates, so common ones are tried one by one; the list
    // comes out ascending.
    for (int32_t rate : {11025, 22050, 44100, 48000, 88200, 96000})
        if (driver_->canSampleRate(rate) == AseOk) rates.push_back(rate);
    return rates;
}

// The bits are changed atomically because the driver's thread reads them in firstSwitch. Before a
// load the tables are empty and every call is refused.
AbStatus AsioHost::setFlag(bool input, int32_t channel, AsioChannelFlags flag, bool on) {
    auto& flags = input ? inputFlags_ : outputFlags_;
    if (flags.empty()) return AbNotReady;
    if (channel < 0 || static_cast<size_t>(channel) >= flags.size()) return AbNotReady;
    if (on)
        flags[static_cast<size_t>(channel)].fetch_or(flag, std::memory_order_relaxed);
    else
        flags[static_cast<size_t>(channel)].fetch_and(~static_cast<uint32_t>(flag),
                                                      std::memory_order_relaxed);
    return AbOk;
}

uint8_t AsioHost::flag(bool input, int32_t channel, AsioChannelFlags flag) const {
    const auto& flags = input ? inputFlags_ : outputFlags_;
    if (channel < 0 || static_cast<size_t>(channel) >= flags.size()) return 0;
    return (flags[static_cast<size_t>(channel)].load(std::memory_order_relaxed) & flag) ? 1 : 0;
}

std::string AsioHost::channelName(bool input, int32_t channel) {
    AsioChannelInfo info;
    info.channel = channel;
    info.isInput = input;
    if (!loaded_ || driver_->getChannelInfo(&info) != AseOk) return {};
    info.name[sizeof info.name - 1] = '\0';
    return info.name;
}

AsioError AsioHost::clockSources(std::vector<AsioClockSource>& sources) {
    sources.assign(maxClockSources, AsioClockSource{});
    if (!loaded_) {
        sources.clear();
        return AseNotPresent;
    }
    int32_t count = maxClockSources;
    const AsioError result = driver_->getClockSources(sources.data(), &count);
    // The driver overwrites count, so it is held to the table's size before it becomes the length:
    // a reported 40 gives 32, a negative count gives none.
    sources.resize(result == AseOk ? static_cast<size_t>(std::clamp(count, 0, maxClockSources)) : 0);
    return result;
}

AsioError AsioHost::setClock(int32_t index) {
    if (!loaded_) return AseNotPresent;
    return driver_->setClockSource(index);
}

// A running stream is stopped while the panel is open and started again afterwards. The return
// value says whether a reset request is pending, not whether the panel opened.
bool AsioHost::controlPanel() {
    if (!loaded_) return resetRequested();
    if (running_) {
        start(false);
        driver_->controlPanel();
        start(true);
    } else {
        driver_->controlPanel();
    }
    return resetRequested();
}
