/*
 * Puts one ASIO driver behind the generic audio device interface. Loading the host comes first,
 * since frame count, channel counts and sample types are known only then; acquire uses them to
 * carve one float allocation into channel buffers and to choose the codecs. From then on each
 * buffer switch reaches process, which fills in the shared block_ and runs the callback between
 * the two conversions. Everything else is reached through named properties registered at
 * construction. Those that change which channels get buffers stop the stream around the change,
 * while a change of delivery alone only rearms the host.
 */
#include "ab/src/asio/AsioDevice.h"

#include "ab/src/MidiTime.h"
#include "ab/src/PropertyListeners.h"

#include <algorithm>
#include <cstring>

using namespace platform::asio;
namespace dp = deviceprops;

namespace {

// The last positive output latency any driver reported, for drivers that report none.
std::atomic<int32_t> lastOutputLatency{0};

} // namespace

// host_ is declared before name_ and so is initialised first: it copies name, and only then does
// name_ take the string by move. Reversing the member order would hand the host a moved-from
// string.
AsioDevice::AsioDevice(std::shared_ptr<AsioDriverList> drivers, std::string name, void* window)
    : BackendDevice(DeviceKindAudio), host_(*this, std::move(drivers), name, window), name_(std::move(name)) {
    registerProperties();
}

// The buffers and codecs are declared after host_ and so are destroyed before it. Unloading here
// stops the stream while they still exist; the host's own destructor would come too late.
AsioDevice::~AsioDevice() {
    if (host_.isLoaded()) acquire(false);
}

// Opens or closes the driver together with everything sized from it. Opening an already open
// device returns at once without rebuilding anything, so picking up a changed driver setup takes a
// close first.
AbStatus AsioDevice::acquire(bool on) {
    if (!on) {
        if (!host_.isLoaded()) return AbNotReady;
        // Unloading stops the stream, so it has to come before the codecs and buffers that process
        // uses are dropped.
        const AsioError result = host_.load(false);
        input_.reset();
        output_.reset();
        samples_.clear();
        inputBuffers_.clear();
        outputBuffers_.clear();
        // The block holds pointers into the vectors just cleared, so it is emptied with them.
        block_ = AudioIoBlock{};
        return result;
    }
    if (host_.isLoaded()) return AbOk;
    const AsioError result = host_.load(true);
    if (result != AseOk) return result;
    // The answer is not checked: a driver that refuses the rate stays open at its own, and the
    // block takes the rate read back from the driver further down.
    host_.setSampleRate(sampleRate_);
    int32_t frames = 0;
    host_.bufferSize(&frames);
    frames = std::max(frames, 0);
    const int32_t inputs = host_.inputChannelCount();
    const int32_t outputs = host_.outputChannelCount();
    // One allocation holds all channels, inputs first. With 2 inputs, 2 outputs and 256 frames it
    // has 1024 floats: input 1 starts at 256, output 0 at 512 and output 1 at 768.
    samples_.assign(static_cast<size_t>(frames) * static_cast<size_t>(inputs + outputs), 0.0f);
    inputBuffers_.resize(static_cast<size_t>(inputs));
    outputBuffers_.resize(static_cast<size_t>(outputs));
    for (int32_t c = 0; c < inputs; ++c)
        inputBuffers_[static_cast<size_t>(c)] =
            samples_.data() + static_cast<size_t>(c) * static_cast<size_t>(frames);
    for (int32_t c = 0; c < outputs; ++c)
        outputBuffers_[static_cast<size_t>(c)] =
            samples_.data() + static_cast<size_t>(inputs + c) * static_cast<size_t>(frames);
    // The counts set here cover all the driver's channels; process replaces them at each switch
    // with the number actually delivered.
    block_ = AudioIoBlock{};
    block_.input.frames = frames;
    block_.input.count = inputs;
    block_.input.buffers = inputBuffers_.data();
    block_.output.frames = frames;
    block_.output.count = outputs;
    block_.output.buffers = outputBuffers_.data();
    block_.frames = frames;
    block_.sampleRate = host_.sampleRate();
    // By the driver's real sample type: a type the codec does not know gives no conversion for that side.
    int32_t width = 0;
    if (host_.sampleBytes(&width, true) == AseOk && width > 0) {
        // The host reads the type from channel 0, so one codec serves every channel of its
        // direction.
        AsioSampleCodec codec(host_.sampleType(true), true);
        if (codec.converts()) input_.emplace(codec);
    }
    if (host_.sampleBytes(&width, false) == AseOk && width > 0) {
        AsioSampleCodec codec(host_.sampleType(false), false);
        if (codec.converts()) output_.emplace(codec);
    }
    return result;
}

AbStatus AsioDevice::prime(bool on) {
    return host_.start(on);
}

// Arrays are packed by delivery, not by driver channel. If only inputs 0 and 3 are delivered,
// float buffers 0 and 1 carry them and the ports array reads 0, 3. Counts are set anew each time
// because a rearm can change them between two switches.
void AsioDevice::process(void* const* inputs, int32_t inputCount, const int32_t* inputChannels,
                         void* const* outputs, int32_t outputCount, const int32_t* outputChannels) {
    block_.input.count = inputCount;
    block_.output.count = outputCount;
    block_.input.ports = const_cast<int32_t*>(inputChannels);
    block_.output.ports = const_cast<int32_t*>(outputChannels);
    if (inputCount > 0 && input_)
        for (int32_t i = 0; i < inputCount; ++i)
            input_->convert(inputs[i], block_.input.buffers[i], block_.input.frames);
    runCallback(midiClockMilliseconds());
    // Without an output codec the driver's half keeps the silence the host wrote into it before
    // this call.
    if (outputCount > 0 && output_)
        for (int32_t i = 0; i < outputCount; ++i)
            output_->convert(block_.output.buffers[i], outputs[i], block_.output.frames);
}

int AsioDevice::Ports::portCount(bool output) const {
    return output ? device_.host_.outputChannelCount() : device_.host_.inputChannelCount();
}

// The properties ask by output and the host by input, hence the negated direction in each host
// call.
void AsioDevice::Ports::describePort(bool output, int index, AudioPortInfo& record) const {
    AsioHost& host = device_.host_;
    record.active = host.flag(!output, index, BufferRequested);
    record.enabled = host.flag(!output, index, Delivered);
    copyName(record.name, host.channelName(!output, index).c_str());
}

// Changes only the fields the mask names, and only as flag bits. The host reads BufferRequested
// when it starts and Delivered at a first switch, so the caller has to restart or rearm for the
// change to reach the stream.
AbStatus AsioDevice::Ports::applyPort(bool output, int index, const AudioPortInfo& record,
                                      PortFields fields) {
    AsioHost& host = device_.host_;
    if (fields & PortActive) host.setFlag(!output, index, BufferRequested, record.active != 0);
    if (fields & PortEnabled) host.setFlag(!output, index, Delivered, record.enabled != 0);
    return AbOk;
}

// Requested channels change the driver's buffers: the stream stops around the change.
AbStatus AsioDevice::stoppedAround(const std::function<AbStatus()>& change) {
    // If the stream cannot be stopped the change is not made. After a stop the caller gets the
    // result of the restart; for an idle stream, the result of the change itself.
    const bool wasRunning = host_.isRunning();
    if (wasRunning) {
        const AsioError stopped = host_.start(false);
        if (stopped != AseOk) return stopped;
    }
    const AbStatus status = change();
    return wasRunning ? host_.start(true) : status;
}

// The remembered latency is in frames and shared by all devices, so it is converted at this
// device's current rate. 512 frames at 44100 Hz are 11.6 ms, returned as 11. An unknown rate gives
// 0.
int32_t AsioDevice::latencyMs() {
    int32_t input = 0;
    int32_t output = 0;
    host_.latencies(&input, &output);
    if (output > 0)
        lastOutputLatency.store(output, std::memory_order_relaxed);
    else
        output = lastOutputLatency.load(std::memory_order_relaxed);
    const int32_t rate = host_.sampleRate();
    return rate > 0 ? static_cast<int32_t>((1.0 / rate) * 1000 * output) : 0;
}

// Shows the driver's panel and reopens the device afterwards, whatever the panel did, because
// buffer size, rate or sample type may have changed. The value returned is 1 when the driver has
// asked for a reset.
AbStatus AsioDevice::controlPanelValue(void* buffer, unsigned* size) {
    if (!host_.isLoaded()) {
        *size = 0;
        return AbNotReady;
    }
    const bool wasRunning = host_.isRunning();
    // Stopping here keeps the host from restarting the stream itself as soon as the panel call
    // returns, before the float buffers are rebuilt.
    if (wasRunning) host_.start(false);
    const int32_t rateBefore = host_.sampleRate();
    const int32_t reset = host_.controlPanel() ? 1 : 0;
    if (buffer && *size >= 4) {
        std::memcpy(buffer, &reset, 4);
        *size = 4;
    }
    // acquire(true) alone would return early on a loaded host; only the close makes it size the
    // buffers and choose the codecs again.
    acquire(false);
    acquire(true);
    host_.clearResetRequest();
    // Compared after reopening, which applies the kept rate again, so listeners hear only of a
    // difference that remains.
    if (host_.sampleRate() != rateBefore) callListener("SampleRate");
    if (wasRunning) host_.start(true);
    return AbOk;
}

// The handlers capture this, so the device must stay at its address for as long as they are
// registered. The two marked N::Nothing use just the name and constants and never touch the host.
void AsioDevice::registerProperties() {
    using N = BackendDevice::Needs;
    addInfo(
        "DeviceName", [this](unsigned* s, int* f) { return dp::nameInfo(name_, s, f); }, N::Nothing);
    // A buffer that holds the name gets it, and *size its length plus one.
    addGet(
        "DeviceName",
        [this](void* b, unsigned* s) {
            const unsigned whole = static_cast<unsigned>(name_.size() + 1);
            // Taken before getName, which is also handed the size pointer.
            const bool fits = *s >= whole;
            const AbStatus status = dp::getName(name_, b, s);
            if (fits) *s = whole;
            return status;
        },
        N::Nothing);
    addGet(
        "DeviceDescription",
        [](void* b, unsigned* s) { return dp::getDescription(DeviceKindAudio, DriverTypeAsio, b, s); },
        N::Nothing);

    addInfo("PortDescription", [this](unsigned* s, int* f) { return dp::portListInfo(ports_, s, f); });
    addGet("PortDescription", [this](void* b, unsigned* s) {
        return dp::getPortList(ports_, b, s, portListBytes(ports_.portCount(false) + ports_.portCount(true)),
                               false);
    });
    addSet("PortDescription", [this](const void* b, unsigned s) {
        return stoppedAround([&] { return dp::setPortList(ports_, b, s, PortActiveAndEnabled); });
    });
    addInfo("EnableAudioPort", [](unsigned* s, int* f) { return dp::nothing(s, f); });
    addGet("EnableAudioPort", [](void* b, unsigned* s) { return dp::nothing(b, s); });
    addSet("EnableAudioPort", [this](const void* b, unsigned s) {
        const AbStatus status = dp::setPortList(ports_, b, s, PortEnabled);
        // Delivery leaves the driver's buffers as they are, so the stream keeps running and the
        // next switch rebuilds the delivered lists.
        host_.rearm();
        return status;
    });
    addInfo("ActiveAudioPort", [](unsigned* s, int* f) { return dp::nothing(s, f); });
    addGet("ActiveAudioPort", [](void* b, unsigned* s) { return dp::nothing(b, s); });
    addSet("ActiveAudioPort", [this](const void* b, unsigned s) {
        return stoppedAround([&] { return dp::setPortList(ports_, b, s, PortActive); });
    });
    addInfo("StreamDescription", [this](unsigned* s, int* f) {
        return dp::streamDescriptionInfo(dp::streamedPorts(ports_), s, f);
    });
    addGet("StreamDescription", [this](void* b, unsigned* s) {
        int32_t frames = 0;
        host_.bufferSize(&frames);
        return dp::getStreamDescription(ports_, dp::streamedPorts(ports_), frames, host_.sampleRate(), b, s);
    });
    addInfo("SampleRateList", [this](unsigned* s, int* f) {
        // The flag reports whether there is a choice: it is 1 only for two or more rates.
        const std::vector<int32_t> rates = host_.rateList();
        *s = sampleRateListBytes(static_cast<int32_t>(rates.size()));
        *f = rates.size() > 1 ? 1 : 0;
        return AbOk;
    });
    addGet("SampleRateList",
           [this](void* b, unsigned* s) { return dp::getSampleRateList(host_.rateList(), b, s); });
    addGet("SampleRate", [this](void* b, unsigned* s) { return dp::getScalar(host_.sampleRate(), b, s); });
    // The rate is kept for the next open even when the driver refuses it now.
    addSet("SampleRate", [this](const void* b, unsigned s) {
        int32_t rate = 0;
        if (dp::setScalar(b, s, &rate) != AbOk) return AbNotReady;
        sampleRate_ = rate;
        // The host stops and restarts a running stream around the change.
        return host_.setSampleRate(rate);
    });
    addInfo("BufferSize", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 0); });
    addGet("BufferSize", [this](void* b, unsigned* s) {
        int32_t frames = 0;
        host_.bufferSize(&frames);
        return dp::getScalar(frames, b, s);
    });
    addInfo("Latency", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 0); });
    addGet("Latency", [this](void* b, unsigned* s) { return dp::getScalar(latencyMs(), b, s); });
    addInfo("ClockList", [this](unsigned* s, int* f) {
        std::vector<AsioClockSource> sources;
        if (host_.clockSources(sources) != AseOk) {
            *s = 0;
            *f = 0;
            return AbOk;
        }
        *s = static_cast<unsigned>(sizeof(ClockRecord) * sources.size() + 4);
        *f = sources.size() >= 2 ? 1 : 0;
        return AbOk;
    });
    addGet("ClockList", [this](void* b, unsigned* s) {
        std::vector<AsioClockSource> sources;
        if (host_.clockSources(sources) != AseOk) return AbNoSuchProperty;
        // A 4-byte count comes first, then the records: with 2 sources, record 1 starts at 4 +
        // sizeof(ClockRecord). They are copied bytewise because the caller's buffer need not be
        // aligned for them.
        const size_t needed = sizeof(ClockRecord) * sources.size() + 4;
        if (!b || *s < needed) return AbNotReady;
        const auto count = static_cast<int32_t>(sources.size());
        std::memcpy(b, &count, 4);
        for (size_t i = 0; i < sources.size(); ++i) {
            ClockRecord record;
            record.index = sources[i].index;
            // The driver may fill the whole array, so a terminator is forced before the name is
            // read as a string.
            sources[i].name[sizeof sources[i].name - 1] = '\0';
            copyName(record.name, sources[i].name);
            std::memcpy(static_cast<uint8_t*>(b) + 4 + i * sizeof record, &record, sizeof record);
        }
        return AbOk;
    });
    addInfo("Clock", [](unsigned* s, int* f) {
        *s = 0;
        *f = 0;
        return AbOk;
    });
    // The index of the current source, then its name, as far as the buffer holds them.
    addGet("Clock", [this](void* b, unsigned* s) {
        std::vector<AsioClockSource> sources;
        host_.clockSources(sources);
        ClockRecord record;
        // Stays -1 when no source is marked current or the list could not be read.
        record.index = -1;
        for (const AsioClockSource& source : sources)
            if (source.isCurrentSource) {
                record.index = source.index;
                // One byte longer than the source and zeroed, so the name is terminated even when
                // it fills its array.
                char name[sizeof source.name + 1] = {};
                std::memcpy(name, source.name, sizeof source.name);
                copyName(record.name, name);
                break;
            }
        if (!b || *s < 4) return AbNotReady;
        const unsigned bytes = std::min<unsigned>(*s, sizeof record);
        std::memcpy(b, &record, bytes);
        *s = bytes;
        return AbOk;
    });
    addSet("Clock", [this](const void* b, unsigned s) {
        int32_t index = 0;
        if (dp::setScalar(b, s, &index) != AbOk) return AbNotReady;
        host_.setClock(index);
        return AbOk;
    });
    addInfo("ControlPanel", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 1); });
    addGet("ControlPanel", [this](void* b, unsigned* s) { return controlPanelValue(b, s); });
}
