// The looping-buffer back-end's properties: the common rules, its latency arithmetic (read back 5 ms more
// than stored, a range for 12-byte reads) and its capture devices.

#include "ab/src/ds/DirectSoundDevice.h"

#include <algorithm>
#include <cstring>

namespace dp = deviceprops;

// Both channel counts start at 0, so a device that has not yet settled them shows no ports.
int DirectSoundDevice::Ports::portCount(bool output) const {
    return output ? device_.outputChannels_ : device_.captureChannels_;
}

// The index is not checked here and must be below maxPorts. An input port carries the device's
// name with a comma appended, an output port the bare name; the joined string is a temporary that
// lives just until copyName returns.
void DirectSoundDevice::Ports::describePort(bool output, int index, AudioPortInfo& record) const {
    const Port& port = (output ? device_.outputPorts_ : device_.inputPorts_)[static_cast<size_t>(index)];
    record.active = port.active ? 1 : 0;
    record.enabled = port.enabled ? 1 : 0;
    copyName(record.name, output ? device_.name_.c_str() : (device_.name_ + ",").c_str());
}

// Stores the flags the mask selects and leaves the other one alone, which lets three port
// properties share this method. Nothing is reopened from here.
AbStatus DirectSoundDevice::Ports::applyPort(bool output, int index, const AudioPortInfo& record,
                                             PortFields fields) {
    Port& port = (output ? device_.outputPorts_ : device_.inputPorts_)[static_cast<size_t>(index)];
    if (fields & PortActive) port.active = record.active != 0;
    if (fields & PortEnabled) port.enabled = record.enabled != 0;
    return AbOk;
}

namespace {

const std::vector<int32_t>& rateList() {
    static const std::vector<int32_t> rates{22050, 44100, 32000, 48000, 88200, 96000};
    return rates;
}

// Announces the size of the range record. The latency getters then choose by the size they are
// handed: exactly that size gets the range, any other goes to getScalar for the current value.
AbStatus rangeInfo(unsigned* size, int* flag, int flagValue) {
    *size = sizeof(LatencyRange);
    *flag = flagValue;
    return AbOk;
}

// The getters compare the size before calling, because this copies the whole record without a
// check of its own.
AbStatus getRange(int32_t minimum, int32_t maximum, void* buffer) {
    const LatencyRange range{2, minimum, maximum};
    std::memcpy(buffer, &range, sizeof range);
    return AbOk;
}

} // namespace

// Registers the handlers under their property names. Those that capture this read the members when
// called, so they answer with current values and must not outlive the device.
void DirectSoundDevice::registerProperties() {
    using N = BackendDevice::Needs;
    addInfo(
        "DeviceName", [this](unsigned* s, int* f) { return dp::nameInfo(name_, s, f); }, N::Nothing);
    addGet(
        "DeviceName", [this](void* b, unsigned* s) { return dp::getName(name_, b, s); }, N::Nothing);
    addGet(
        "DeviceDescription",
        [](void* b, unsigned* s) { return dp::getDescription(DeviceKindAudio, DriverTypeDirectSound, b, s); },
        N::Nothing);

    addInfo("PortDescription", [this](unsigned* s, int* f) { return dp::portListInfo(ports_, s, f); });
    // The byte count is worked out on each call because the channel counts can change between
    // calls.
    addGet("PortDescription", [this](void* b, unsigned* s) {
        return dp::getPortList(ports_, b, s, portListBytes(ports_.portCount(false) + ports_.portCount(true)),
                               true);
    });
    addSet("PortDescription",
           [this](const void* b, unsigned s) { return dp::setPortList(ports_, b, s, PortActiveAndEnabled); });
    addInfo("EnableAudioPort", [](unsigned* s, int* f) { return dp::nothing(s, f); });
    addGet("EnableAudioPort", [](void* b, unsigned* s) { return dp::nothing(b, s); });
    addSet("EnableAudioPort",
           [this](const void* b, unsigned s) { return dp::setPortList(ports_, b, s, PortEnabled); });
    addInfo("ActiveAudioPort", [](unsigned* s, int* f) { return dp::nothing(s, f); });
    addGet("ActiveAudioPort", [](void* b, unsigned* s) { return dp::nothing(b, s); });
    addSet("ActiveAudioPort",
           [this](const void* b, unsigned s) { return dp::setPortList(ports_, b, s, PortActive); });
    addInfo("StreamDescription", [this](unsigned* s, int* f) {
        return dp::streamDescriptionInfo(dp::streamedPorts(ports_), s, f);
    });
    addGet("StreamDescription", [this](void* b, unsigned* s) {
        return dp::getStreamDescription(ports_, dp::streamedPorts(ports_), blockFrames_, sampleRate_, b, s);
    });

    addInfo("SampleRateList", [](unsigned* s, int* f) { return dp::sampleRateListInfo(rateList(), s, f); });
    addGet("SampleRateList", [](void* b, unsigned* s) { return dp::getSampleRateList(rateList(), b, s); });
    addGet("SampleRate", [this](void* b, unsigned* s) { return dp::getScalar(sampleRate_, b, s); });
    // Not checked against the list; a rate the latency arithmetic cannot divide by is refused.
    addSet("SampleRate", [this](const void* b, unsigned s) {
        int32_t rate = 0;
        if (dp::setScalar(b, s, &rate) != AbOk || rate < 1000) return AbNotReady;
        // The rate is assigned inside the callback given to reopenAround, after the check, so a
        // refused value leaves the device as it was.
        return reopenAround([&] {
            sampleRate_ = rate;
            return AbOk;
        });
    });

    addInfo("Latency", [](unsigned* s, int* f) { return rangeInfo(s, f, 1); });
    addGet("Latency", [this](void* b, unsigned* s) {
        // At 44100 the stored limits are 128000 / 44100 = 2 and 4096000 / 44100 = 92, so the range
        // reads 7 to 97, and the default latency of 30 reads 35. The range and the value must
        // carry the same 5 ms.
        if (b && *s == sizeof(LatencyRange))
            return getRange(minimumLatencyMs() + 5, maximumLatencyMs() + 5, b);
        return dp::getScalar(latency_ + 5, b, s);
    });
    addSet("Latency", [this](const void* b, unsigned s) {
        int32_t ms = 0;
        if (dp::setScalar(b, s, &ms) != AbOk) return AbNotReady;
        // Takes off the 5 ms the getter adds, so a value read can be written back unchanged: 35
        // stores 30. The subtraction is done in 64 bits so that the lowest 32-bit input cannot
        // overflow. At 44100 a write of 0 becomes -5 and is raised to 2.
        setLatency(static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{ms} - 5, minimumLatencyMs(), maximumLatencyMs())));
        return AbOk;
    });
    addInfo("SetInLatency", [](unsigned* s, int* f) { return rangeInfo(s, f, 0); });
    addGet("SetInLatency", [this](void* b, unsigned* s) {
        // The input side has no 5 ms added, in the range or in the value, so its setter passes the
        // number on as it came and leaves the limits to setInputLatency.
        if (b && *s == sizeof(LatencyRange)) return getRange(minimumLatencyMs(), maximumLatencyMs(), b);
        return dp::getScalar(inputLatency_, b, s);
    });
    addSet("SetInLatency", [this](const void* b, unsigned s) {
        int32_t ms = 0;
        if (dp::setScalar(b, s, &ms) != AbOk) return AbNotReady;
        setInputLatency(ms);
        return AbOk;
    });
    addInfo("BufferSize", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 0); });
    addGet("BufferSize", [this](void* b, unsigned* s) {
        // A write of 0 leaves the block size at 0, and the next read has computeBlockFrames run
        // before it answers.
        if (blockFrames_ == 0) computeBlockFrames();
        return dp::getScalar(blockFrames_, b, s);
    });
    addSet("BufferSize", [this](const void* b, unsigned s) {
        int32_t frames = 0;
        if (dp::setScalar(b, s, &frames) != AbOk) return AbNotReady;
        // Clamped before the division, so a negative count cannot turn into a negative latency and
        // a block never exceeds the looping buffer.
        frames = std::clamp(frames, 0, rangeFrames);
        blockFrames_ = frames;
        // The latency follows the block size, with the fraction of a millisecond cut off: 512
        // frames at 44100 are 11.6 ms, stored as 11. That is a stored value, so the "Latency"
        // property then reads 16.
        setLatency(static_cast<int32_t>(frames / (sampleRate_ * 0.001)));
        return AbOk;
    });
    addInfo("InBufferSize", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 0); });
    // Just the milliseconds are kept, so a written frame count may read back smaller: 512 at 44100
    // is stored as 11 ms and comes back as 485.
    addGet("InBufferSize", [this](void* b, unsigned* s) {
        return dp::getScalar(static_cast<int32_t>(sampleRate_ * 0.001 * inputLatency_), b, s);
    });
    addSet("InBufferSize", [this](const void* b, unsigned s) {
        int32_t frames = 0;
        if (dp::setScalar(b, s, &frames) != AbOk) return AbNotReady;
        setInputLatency(static_cast<int32_t>(std::clamp(frames, 0, rangeFrames) / (sampleRate_ * 0.001)));
        return AbOk;
    });

    // The size leaves room for one record more than there are capture devices.
    addInfo(
        "AudioInDeviceList",
        [this](unsigned* s, int* f) {
            *s = static_cast<unsigned>(sizeof(CaptureDeviceRecord) * (captures_.size() + 1));
            *f = 0;
            return AbOk;
        },
        N::Nothing);
    addGet(
        "AudioInDeviceList",
        [this](void* b, unsigned* s) {
            std::vector<std::string> names;
            for (const auto& capture : captures_)
                names.push_back("DS " + capture.description);
            return dp::getCaptureList(names, b, s);
        },
        N::Nothing);
    addSet(
        "AudioInDevice",
        [this](const void* b, unsigned s) {
            // A record that cannot be read selects -1, meaning no capture device. The index
            // changes inside reopenAround because it takes effect when the device is next
            // acquired.
            return reopenAround([&] {
                CaptureDeviceRecord record;
                setCaptureIndex(dp::readCaptureRecord(b, s, record) ? record.index : -1);
                return AbOk;
            });
        },
        N::Nothing);
    addGet(
        "ActiveAudioInDevice",
        [this](void* b, unsigned* s) {
            // The record is written when the caller's size can hold it; the status is AbOk either
            // way.
            if (*s >= sizeof(CaptureDeviceRecord)) dp::writeCaptureRecord(b, captureIndex_, captureName());
            return AbOk;
        },
        N::Nothing);
}
