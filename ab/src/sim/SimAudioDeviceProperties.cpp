// The simulated sound card's properties: the common rules, with the values and side effects of the family the
// device stands for.

#include "ab/src/sim/SimAudioDevice.h"

#include <algorithm>
#include <cstring>

namespace dp = deviceprops;

namespace {

// Holds a frame count between 1 and maxBufferFrames. The lower bound matters because PlayPosition
// takes a remainder by the output buffer size, which must never be zero.
int32_t clampedFrames(int32_t frames) {
    return std::clamp(frames, 1, SimAudioDevice::maxBufferFrames);
}

// A time under 1 ms counts as 1 ms and the fraction of a frame is dropped: 5 ms at 44100 Hz is
// 220.5, so 220 frames.
int32_t framesOfMs(int32_t ms, int32_t rate) {
    return clampedFrames(static_cast<int32_t>(0.001 * std::max(ms, 1) * rate));
}

} // namespace

// Registers the handlers both families share, then those of the device's own family. In each
// handler b is the caller's buffer and s its size, by pointer where a read or info call may report
// a size back.
void SimAudioDevice::registerProperties() {
    addInfo(
        "DeviceName", [this](unsigned* s, int* f) { return dp::nameInfo(spec_.name, s, f); },
        BackendDevice::Needs::Nothing);
    addGet(
        "DeviceName", [this](void* b, unsigned* s) { return dp::getName(spec_.name, b, s); },
        BackendDevice::Needs::Nothing);
    addGet(
        "DeviceDescription",
        [this](void* b, unsigned* s) { return dp::getDescription(DeviceKindAudio, spec_.driverType, b, s); },
        BackendDevice::Needs::Nothing);

    addInfo("PortDescription", [this](unsigned* s, int* f) { return dp::portListInfo(ports_, s, f); });
    addGet("PortDescription", [this](void* b, unsigned* s) {
        return dp::getPortList(ports_, b, s, portListBytes(ports_.portCount(false) + ports_.portCount(true)),
                               true);
    });
    // The info and read sides go to dp::nothing; a set reaches the ports and asks for their
    // enabled state alone (PortEnabled).
    addInfo("EnableAudioPort", [](unsigned* s, int* f) { return dp::nothing(s, f); });
    addGet("EnableAudioPort", [](void* b, unsigned* s) { return dp::nothing(b, s); });
    addSet("EnableAudioPort",
           [this](const void* b, unsigned s) { return dp::setPortList(ports_, b, s, PortEnabled); });
    // Its set is registered per family: a DirectSound device applies it to the ports, an MME
    // device accepts it and changes nothing.
    addInfo("ActiveAudioPort", [](unsigned* s, int* f) { return dp::nothing(s, f); });
    addGet("ActiveAudioPort", [](void* b, unsigned* s) { return dp::nothing(b, s); });

    addInfo("SampleRateList",
            [this](unsigned* s, int* f) { return dp::sampleRateListInfo(spec_.rates, s, f); });
    addGet("SampleRateList",
           [this](void* b, unsigned* s) { return dp::getSampleRateList(spec_.rates, b, s); });
    addGet("SampleRate", [this](void* b, unsigned* s) { return dp::getScalar(sampleRate_, b, s); });
    // The value is decoded and checked before reopenAround, so a bad buffer never disturbs the
    // stream. Zero and negative rates are refused because the latency calculations divide by
    // sampleRate_. The rate is not looked up in spec_.rates here.
    addSet("SampleRate", [this](const void* b, unsigned s) {
        int32_t rate = 0;
        if (dp::setScalar(b, s, &rate) != AbOk || rate <= 0) return AbNotReady;
        return reopenAround([&] {
            sampleRate_ = rate;
            return AbOk;
        });
    });

    addInfo(
        "AudioInDeviceList",
        [this](unsigned* s, int* f) { return dp::captureListInfo(spec_.captureDevices, s, f); },
        BackendDevice::Needs::Nothing);
    addGet(
        "AudioInDeviceList",
        [this](void* b, unsigned* s) { return dp::getCaptureList(spec_.captureDevices, b, s); },
        BackendDevice::Needs::Nothing);
    // The last argument makes an MME device report a bad index, while a DirectSound device answers
    // AbOk. Either way the selection may have changed, so the work is done inside reopenAround.
    addSet(
        "AudioInDevice",
        [this](const void* b, unsigned s) {
            return reopenAround([&] { return selectCapture(b, s, !isDirectSound()); });
        },
        BackendDevice::Needs::Nothing);
    // A buffer too small for the record gets nothing.
    addGet(
        "ActiveAudioInDevice",
        [this](void* b, unsigned* s) {
            // With no capture device selected the index written is -1. The status is AbOk even
            // when nothing was written, so a caller has to check its own buffer size.
            if (*s >= sizeof(CaptureDeviceRecord)) dp::writeCaptureRecord(b, captureIndex_, captureName());
            return AbOk;
        },
        BackendDevice::Needs::Nothing);

    // Both families offer Latency and BufferSize but store opposite things. DirectSound keeps
    // milliseconds and derives frames; MME keeps frames and derives milliseconds. After a rate
    // change the first therefore keeps its time and the second its frame count.
    if (isDirectSound())
        registerDirectSound();
    else
        registerMultiMedia();
}

// A capture record of 68 bytes whose index names one of the device's capture devices selects it. Anything
// else selects none: an MME device reports a bad index as AbListEmpty, any other input as AbOk.
AbStatus SimAudioDevice::selectCapture(const void* buffer, unsigned size, bool refuseBadIndex) {
    CaptureDeviceRecord record;
    const bool isRecord = dp::readCaptureRecord(buffer, size, record);
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    // With one capture device, index 0 alone passes.
    if (isRecord && record.index >= 0 && static_cast<size_t>(record.index) < spec_.captureDevices.size()) {
        captureIndex_ = record.index;
        return AbOk;
    }
    // A failed selection also drops the earlier one: -1 stands for no capture device, even when
    // AbListEmpty is returned.
    captureIndex_ = -1;
    return isRecord && refuseBadIndex ? AbListEmpty : AbOk;
}

// Whole milliseconds in 128 frames, rounded down: 128000 / 44100 gives 2, and 128000 / 96000 gives
// 1. Needs a non-zero sampleRate_.
int32_t SimAudioDevice::msPerBlockMinimum() const {
    return static_cast<int32_t>(128 * 1000 / sampleRate_);
}

// These setters store values without reopenAround, so a change of latency or buffer size does not
// restart a running stream.
void SimAudioDevice::registerDirectSound() {
    addSet("ActiveAudioPort",
           [this](const void* b, unsigned s) { return dp::setPortList(ports_, b, s, PortActive); });
    addSet("PortDescription",
           [this](const void* b, unsigned s) { return dp::setPortList(ports_, b, s, PortActiveAndEnabled); });
    // Counts just the ports dp::streamedPorts selects, and the read below must use the same count
    // so that the announced size fits the data.
    addInfo("StreamDescription", [this](unsigned* s, int* f) {
        return dp::streamDescriptionInfo(dp::streamedPorts(ports_), s, f);
    });
    addGet("StreamDescription", [this](void* b, unsigned* s) {
        return dp::getStreamDescription(ports_, dp::streamedPorts(ports_), directSoundBlockFrames(),
                                        sampleRate_, b, s);
    });

    // Read back 5 ms more than stored; a value below one 128-frame block (plus 5) is raised to it.
    addInfo("Latency", [](unsigned* s, int* f) {
        *s = sizeof(LatencyRange);
        *f = 1;
        return AbOk;
    });
    addGet("Latency", [this](void* b, unsigned* s) {
        // The buffer size chooses the answer: exactly sizeof(LatencyRange) gets the range, any
        // other size goes to getScalar as a single value. At 44100 Hz the limits are 2 + 5 = 7 ms
        // and 92 + 5 = 97 ms.
        if (*s == sizeof(LatencyRange)) {
            const LatencyRange range{2, msPerBlockMinimum() + 5,
                                     static_cast<int32_t>(4096 * 1000 / sampleRate_) + 5};
            std::memcpy(b, &range, sizeof range);
            return AbOk;
        }
        return dp::getScalar(latencyMs_ + 5, b, s);
    });
    addSet("Latency", [this](const void* b, unsigned s) {
        int32_t ms = 0;
        if (dp::setScalar(b, s, &ms) != AbOk) return AbNotReady;
        // Takes off the 5 ms that the read adds. At 44100 Hz, 20 is stored as 15 and reads back as
        // 20; 3 would become -2, is raised to 2 and reads back as 7.
        latencyMs_ = std::max(ms - 5, msPerBlockMinimum());
        return AbOk;
    });
    addInfo("SetInLatency", [](unsigned* s, int* f) {
        *s = sizeof(LatencyRange);
        *f = 0;
        return AbOk;
    });
    addGet("SetInLatency", [this](void* b, unsigned* s) {
        // Same choice by size as for Latency, but without the 5 ms offset: at 44100 Hz the limits
        // are 2 and 92 ms.
        if (*s == sizeof(LatencyRange)) {
            const LatencyRange range{2, msPerBlockMinimum(), static_cast<int32_t>(4096 * 1000 / sampleRate_)};
            std::memcpy(b, &range, sizeof range);
            return AbOk;
        }
        return dp::getScalar(inputLatencyMs_, b, s);
    });
    addSet("SetInLatency", [this](const void* b, unsigned s) {
        int32_t ms = 0;
        if (dp::setScalar(b, s, &ms) != AbOk) return AbNotReady;
        // Negative values become 0. Unlike the output latency, this one is not raised to the
        // 128-frame minimum.
        inputLatencyMs_ = std::max(ms, 0);
        return AbOk;
    });
    // Buffer sizes only move the latencies; the block is made from them at the next prime.
    addInfo("BufferSize", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 0); });
    addGet("BufferSize",
           [this](void* b, unsigned* s) { return dp::getScalar(directSoundBlockFrames(), b, s); });
    addSet("BufferSize", [this](const void* b, unsigned s) {
        int32_t frames = 0;
        if (dp::setScalar(b, s, &frames) != AbOk) return AbNotReady;
        frames = std::clamp(frames, 0, directSoundChannelFrames);
        // Rounds down to whole milliseconds: 512 frames at 44100 Hz are 11.6 ms, stored as 11, and
        // Latency then reads 16.
        latencyMs_ = static_cast<int32_t>(frames / (sampleRate_ * 0.001));
        return AbOk;
    });
    addInfo("InBufferSize", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 0); });
    addGet("InBufferSize", [this](void* b, unsigned* s) {
        // Derived from the stored milliseconds, so a written size may come back smaller: 1024
        // frames at 44100 Hz are stored as 23 ms and read back as 1014.
        return dp::getScalar(static_cast<int32_t>(sampleRate_ * 0.001 * inputLatencyMs_), b, s);
    });
    addSet("InBufferSize", [this](const void* b, unsigned s) {
        int32_t frames = 0;
        if (dp::setScalar(b, s, &frames) != AbOk) return AbNotReady;
        inputLatencyMs_ =
            static_cast<int32_t>(std::clamp(frames, 0, maxBufferFrames) / (sampleRate_ * 0.001));
        return AbOk;
    });
}

// Buffer sizes are stored in frames here, and each setter that changes one does so inside
// reopenAround, after its input has been decoded.
void SimAudioDevice::registerMultiMedia() {
    // Accepted without looking at the buffer; on this family ports are switched through
    // PortDescription.
    addSet("ActiveAudioPort", [](const void*, unsigned) { return AbOk; });
    // Ports change with the stream stopped.
    addSet("PortDescription", [this](const void* b, unsigned s) {
        // Remembered before prime(false), because the restart and the returned status depend on
        // it: a device that was running reports the result of the restart, a stopped one that of
        // setPortList.
        const bool wasPrimed = primed_;
        if (wasPrimed) prime(false);
        const AbStatus status = dp::setPortList(ports_, b, s, PortActiveAndEnabled);
        return wasPrimed ? prime(true) : status;
    });
    // Covers every input and output port, whereas the DirectSound version counts the streamed
    // ones.
    addInfo("StreamDescription", [this](unsigned* s, int* f) {
        return dp::streamDescriptionInfo(ports_.portCount(true) + ports_.portCount(false), s, f);
    });
    addGet("StreamDescription", [this](void* b, unsigned* s) {
        return dp::getStreamDescription(ports_, ports_.portCount(true) + ports_.portCount(false),
                                        outputBufferFrames_, sampleRate_, b, s);
    });

    addInfo("BufferSize", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 0); });
    addGet("BufferSize", [this](void* b, unsigned* s) { return dp::getScalar(outputBufferFrames_, b, s); });
    addSet("BufferSize", [this](const void* b, unsigned s) {
        int32_t frames = 0;
        if (dp::setScalar(b, s, &frames) != AbOk) return AbNotReady;
        return reopenAround([&] {
            outputBufferFrames_ = clampedFrames(frames);
            return AbOk;
        });
    });
    addGet("InBufferSize", [this](void* b, unsigned* s) { return dp::getScalar(inputBufferFrames_, b, s); });
    addSet("InBufferSize", [this](const void* b, unsigned s) {
        int32_t frames = 0;
        if (dp::setScalar(b, s, &frames) != AbOk) return AbNotReady;
        return reopenAround([&] {
            inputBufferFrames_ = clampedFrames(frames);
            return AbOk;
        });
    });
    addInfo("Latency", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 1); });
    // Integer division drops the fraction: 1024 frames at 44100 Hz read as 23 ms. Writing 23 back
    // gives 1014 frames, so reading and writing the same latency can shrink the buffer.
    addGet("Latency", [this](void* b, unsigned* s) {
        return dp::getScalar(static_cast<int32_t>(static_cast<uint32_t>(outputBufferFrames_) * 1000u /
                                                  static_cast<uint32_t>(sampleRate_)),
                             b, s);
    });
    addSet("Latency", [this](const void* b, unsigned s) {
        int32_t ms = 0;
        if (dp::setScalar(b, s, &ms) != AbOk) return AbNotReady;
        return reopenAround([&] {
            // Uses the current rate; a later rate change leaves the frame count as it is and so
            // alters the latency that is read.
            outputBufferFrames_ = framesOfMs(ms, sampleRate_);
            return AbOk;
        });
    });
    addInfo("SetInLatency", [](unsigned* s, int* f) { return dp::scalarInfo(s, f, 1); });
    addGet("SetInLatency", [this](void* b, unsigned* s) {
        return dp::getScalar(static_cast<int32_t>(inputBufferFrames_ * (1.0 / sampleRate_) * 1000), b, s);
    });
    addSet("SetInLatency", [this](const void* b, unsigned s) {
        int32_t ms = 0;
        if (dp::setScalar(b, s, &ms) != AbOk) return AbNotReady;
        return reopenAround([&] {
            inputBufferFrames_ = framesOfMs(ms, sampleRate_);
            return AbOk;
        });
    });
    // Where the output stands within the current block.
    addGet("PlayPosition", [this](void* b, unsigned* s) {
        // Answers just while primed and for a buffer of exactly 4 bytes.
        if (!primed_ || *s != 4) return AbNotReady;
        // On command the position is a whole number of blocks, so the remainder below is 0: the
        // output stands at the start of a block.
        int64_t played = blocksCompleted() * outputBufferFrames_;
        if (pacing_ == SimPacing::RealClock) {
            const auto elapsed = std::chrono::steady_clock::now() - startTime_;
            // Microseconds are multiplied by the rate before dividing, to keep the precision.
            // After 30 ms at 44100 Hz, 1323 frames have played, which is position 299 in a
            // 1024-frame block.
            played = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * sampleRate_ /
                     1000000;
        }
        return dp::getScalar(static_cast<int32_t>(played % outputBufferFrames_), b, s);
    });
}
