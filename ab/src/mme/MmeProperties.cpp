// The wave-device back-end's properties: the common rules with its buffer, latency, capture-device and play
// position values. Buffer lengths change with the device reopened around them.

#include "ab/src/mme/MmeDevice.h"

#include <algorithm>

using namespace platform::wave;
namespace dp = deviceprops;

// A length from outside is held to what a device can sensibly stream: at least one frame, at most
// maxBufferFrames.
AbStatus MmeDevice::reopenWithFrames(int32_t* frames, int32_t value) {
    // The length is changed inside the reopen because the sample buffers, the float buffers and
    // the block are all sized from it in acquire(). Zero or a negative value becomes 1 frame.
    return reopenAround([&] {
        *frames = std::clamp(value, 1, maxBufferFrames);
        return AbOk;
    });
}

// Ends with either a valid input index and its name or with -1 and the no-device name, never a
// mix. A record that can't be read means no capture device and counts as success; an index or name
// the system doesn't know also turns capture off but returns AbListEmpty.
AbStatus MmeDevice::selectCapture(const void* buffer, unsigned size) {
    CaptureDeviceRecord record;
    if (!dp::readCaptureRecord(buffer, size, record)) {
        inIndex_ = -1;
        captureName_ = dp::noDeviceName;
        return AbOk;
    }
    std::string product;
    // The unsigned comparison refuses negative indices in the same test: -1 becomes 4294967295,
    // which is above any count.
    if (static_cast<uint32_t>(record.index) < static_cast<uint32_t>(system_->inCount()) &&
        system_->inName(record.index, product)) {
        inIndex_ = record.index;
        captureName_ = "MME " + product;
        // Probed here so that the channel count fits the new device at once; acquire() probes it
        // again.
        inputChannels_ = probeChannels(true, inIndex_);
        return AbOk;
    }
    inIndex_ = -1;
    captureName_ = dp::noDeviceName;
    return AbListEmpty;
}

// Answers only while primed_ is set and only for a buffer of exactly 4 bytes. If the device can't
// tell its position, the caller gets 0 in the buffer together with AbListEmpty.
AbStatus MmeDevice::playPosition(void* buffer, const unsigned* size) {
    if (!primed_ || !buffer || *size != 4) return AbNotReady;
    uint32_t samples = 0;
    if (out_->getPositionSamples(samples) != WaveOk) {
        dp::getScalar(0, buffer, size);
        return AbListEmpty;
    }
    const auto frames = static_cast<uint32_t>(outputFrames_);
    // The device counts from the start of the stream, so the buffers already finished are taken
    // off. With 4096 frames, a count of 10000 and 2 finished buffers, the position is 1808.
    uint32_t position = samples - frames * switches_.load(std::memory_order_relaxed);
    // The device may have moved into the next buffer before the stream thread counted the last
    // one. With only 1 counted, 10000 gives 5904, and taking off one more buffer gives 1808 again.
    if (position > frames) position -= frames;
    return dp::getScalar(static_cast<int32_t>(position), buffer, size);
}

// Called once, from the constructor. The handlers capture this device and read its members when
// called, so they give current values and not those at registration.
void MmeDevice::registerProperties() {
    using N = BackendDevice::Needs;
    addInfo(
        "DeviceName", [this](unsigned* s, int* f) { return dp::nameInfo(name_, s, f); }, N::Nothing);
    addGet(
        "DeviceName", [this](void* b, unsigned* s) { return dp::getName(name_, b, s); }, N::Nothing);
    addGet(
        "DeviceDescription",
        [](void* b, unsigned* s) { return dp::getDescription(DeviceKindAudio, DriverTypeMultiMedia, b, s); },
        N::Nothing);

    addInfo("PortDescription", [this](unsigned* s, int* f) { return dp::portListInfo(ports_, s, f); });
    addGet("PortDescription", [this](void* b, unsigned* s) {
        return dp::getPortList(ports_, b, s, portListBytes(ports_.portCount(false) + ports_.portCount(true)),
                               true);
    });
    // The stream stops around the change.
    addSet("PortDescription", [this](const void* b, unsigned s) {
        // Remembered because prime(false) clears primed_. The stream thread is joined before the
        // port records change and started again afterwards.
        const bool wasPrimed = primed_;
        if (wasPrimed) {
            const AbStatus stopped = prime(false);
            if (stopped != AbOk) return stopped;
        }
        const AbStatus status = dp::setPortList(ports_, b, s, PortActiveAndEnabled);
        return wasPrimed ? prime(true) : status;
    });
    // Asking for or reading this property goes to the shared empty answer; only writing does
    // something.
    addInfo("EnableAudioPort", [](unsigned* s, int* f) { return dp::nothing(s, f); });
    addGet("EnableAudioPort", [](void* b, unsigned* s) { return dp::nothing(b, s); });
    // Unlike PortDescription this leaves the stream running, and it passes on only the enabled
    // field.
    addSet("EnableAudioPort",
           [this](const void* b, unsigned s) { return dp::setPortList(ports_, b, s, PortEnabled); });
    addInfo("ActiveAudioPort", [](unsigned* s, int* f) { return dp::nothing(s, f); });
    addGet("ActiveAudioPort", [](void* b, unsigned* s) { return dp::nothing(b, s); });
    // Any write is accepted and changes nothing.
    addSet("ActiveAudioPort", [](const void*, unsigned) { return AbOk; });
    addInfo("StreamDescription", [this](unsigned* s, int* f) {
        return dp::streamDescriptionInfo(ports_.portCount(true) + ports_.portCount(false), s, f);
    });
    addGet("StreamDescription", [this](void* b, unsigned* s) {
        return dp::getStreamDescription(ports_, ports_.portCount(true) + ports_.portCount(false),
                                        outputFrames_, sampleRate_, b, s);
    });

    addInfo("SampleRateList", [this](unsigned* s, int* f) { return dp::sampleRateListInfo(rates_, s, f); });
    addGet("SampleRateList", [this](void* b, unsigned* s) { return dp::getSampleRateList(rates_, b, s); });
    addGet("SampleRate", [this](void* b, unsigned* s) { return dp::getScalar(sampleRate_, b, s); });
    addSet("SampleRate", [this](const void* b, unsigned s) {
        int32_t rate = 0;
        // Rates under 1000 are refused, so sampleRate_ is never zero and the latency divisions
        // below can rely on it. The rate isn't compared with the probed list; whether the device
        // takes it shows when prime() opens it.
        if (dp::setScalar(b, s, &rate) != AbOk || rate < 1000) return AbNotReady;
        return reopenAround([&] {
            sampleRate_ = rate;
            return AbOk;
        });
    });

    addInfo("BufferSize", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 0); });
    addGet("BufferSize", [this](void* b, unsigned* s) { return dp::getScalar(outputFrames_, b, s); });
    // A value that can't be read returns before the reopen, so a bad write doesn't interrupt a
    // running stream.
    addSet("BufferSize", [this](const void* b, unsigned s) {
        int32_t frames = 0;
        if (dp::setScalar(b, s, &frames) != AbOk) return AbNotReady;
        return reopenWithFrames(&outputFrames_, frames);
    });
    addGet("InBufferSize", [this](void* b, unsigned* s) { return dp::getScalar(inputFrames_, b, s); });
    addSet("InBufferSize", [this](const void* b, unsigned s) {
        int32_t frames = 0;
        if (dp::setScalar(b, s, &frames) != AbOk) return AbNotReady;
        return reopenWithFrames(&inputFrames_, frames);
    });
    addInfo("Latency", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 1); });
    // Whole milliseconds, rounded down: 4096 frames at 44100 Hz are 92.88 ms and read as 92. The
    // largest length, 65536 frames, times 1000 still fits in 32 bits.
    addGet("Latency", [this](void* b, unsigned* s) {
        return dp::getScalar(static_cast<int32_t>(static_cast<uint32_t>(outputFrames_) * 1000u /
                                                  static_cast<uint32_t>(sampleRate_)),
                             b, s);
    });
    addSet("Latency", [this](const void* b, unsigned s) {
        int32_t ms = 0;
        if (dp::setScalar(b, s, &ms) != AbOk) return AbNotReady;
        // At least 1 ms is taken, and the limit is applied while the value is still a double,
        // because a huge latency would overflow the integer cast. 92 ms at 44100 Hz gives 4057
        // frames, so writing back the latency just read can shorten a 4096-frame buffer.
        return reopenWithFrames(
            &outputFrames_,
            static_cast<int32_t>(std::min(0.001 * std::max(ms, 1) * sampleRate_, double(maxBufferFrames))));
    });
    addInfo("SetInLatency", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 1); });
    addGet("SetInLatency", [this](void* b, unsigned* s) {
        return dp::getScalar(static_cast<int32_t>(inputFrames_ * (1.0 / sampleRate_) * 1000), b, s);
    });
    addSet("SetInLatency", [this](const void* b, unsigned s) {
        int32_t ms = 0;
        if (dp::setScalar(b, s, &ms) != AbOk) return AbNotReady;
        // The same rule as for Latency, applied to the input buffers only; the block length stays
        // that of the output.
        return reopenWithFrames(
            &inputFrames_,
            static_cast<int32_t>(std::min(0.001 * std::max(ms, 1) * sampleRate_, double(maxBufferFrames))));
    });
    addGet("PlayPosition", [this](void* b, unsigned* s) { return playPosition(b, s); });

    // Asks for room for one record more than the system has inputs: three records for two inputs.
    addInfo(
        "AudioInDeviceList",
        [this](unsigned* s, int* f) {
            *s = static_cast<unsigned>(sizeof(CaptureDeviceRecord) *
                                       static_cast<size_t>(system_->inCount() + 1));
            *f = 0;
            return AbOk;
        },
        N::Nothing);
    addGet(
        "AudioInDeviceList",
        [this](void* b, unsigned* s) {
            std::vector<std::string> names;
            // The result of inName isn't checked, so an input without a readable name still takes
            // its place and the names stay in step with the system's input indices.
            for (int i = 0; i < system_->inCount(); ++i) {
                std::string product;
                system_->inName(i, product);
                names.push_back("MME " + product);
            }
            return dp::getCaptureList(names, b, s);
        },
        N::Nothing);
    // Selecting runs inside the reopen because the input channel count, the input buffers and the
    // port records all depend on the chosen device.
    addSet(
        "AudioInDevice",
        [this](const void* b, unsigned s) { return reopenAround([&] { return selectCapture(b, s); }); },
        N::Nothing);
    addGet(
        "ActiveAudioInDevice",
        [this](void* b, unsigned* s) {
            // The record is written only if the caller offers at least 68 bytes; with less the
            // buffer is left untouched, and the answer is still AbOk.
            if (*s > 67) dp::writeCaptureRecord(b, inIndex_, captureName_);
            return AbOk;
        },
        N::Nothing);
}
