// The looping-buffer back-end: acquire, prime, the timer pass and the buffer walks. Its properties are in
// DirectSoundProperties.cpp.

#include "ab/src/ds/DirectSoundDevice.h"

#include "gp/src/Common/Init_GP.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform::ds;

namespace {

// Used for the debug output of errorText; the result code itself is what callers act on.
const char* resultText(int32_t result) {
    switch (result) {
    case DsErrAllocated:
        return "The request failed because resources, such as a priority level, were already in use by "
               "another "
               "caller. ";
    case DsErrBadFormat:
        return "The specified wave format is not supported. ";
    case DsErrBufferLost:
        return "The buffer memory has been lost and must be restored. ";
    case DsErrGeneric:
        return "An undetermined error occurred inside the DirectSound subsystem. ";
    case DsErrInvalidCall:
        return "This function is not valid for the current state of this object. ";
    case DsErrInvalidParam:
        return "An invalid parameter was passed to the returning function. ";
    case DsErrNoDriver:
        return "No sound driver is available for use, or the given GUID is not a valid DirectSound device "
               "ID.";
    case DsErrOutOfMemory:
        return "The DirectSound subsystem could not allocate sufficient memory to complete the caller's "
               "request.";
    case DsErrUnsupported:
        return "The function called is not supported at this time. ";
    default:
        return "Unknown";
    }
}

// float x 32767, truncated toward zero and held inside 16 bits; NaN is silence.
int16_t toSample(float value) {
    const float scaled = value * 32767.0f;
    // The negated comparison also catches NaN, which the self-comparison then tells apart from a
    // value that is too low. An input of -1.0 gives -32767; -32768 comes from inputs beyond that.
    if (!(scaled > -32768.0f)) return scaled == scaled ? int16_t(-32768) : int16_t(0);
    if (scaled >= 32767.0f) return 32767;
    return static_cast<int16_t>(scaled);
}

// The name must be longer than the extension itself, and just the all-lower and all-upper
// spellings match. acquire limits such a driver to two outputs.
bool endsInVxd(const std::string& module) {
    if (module.size() <= 4) return false;
    const std::string tail = module.substr(module.size() - 4);
    return tail == ".vxd" || tail == ".VXD";
}

} // namespace

// system_ is bound to the object held by systemOwner_, so systemOwner_ has to be initialised
// before it, which means declared before it in the class.
DirectSoundDevice::DirectSoundDevice(std::shared_ptr<DsSystem> system, DsDeviceInfo output,
                                     std::vector<DsDeviceInfo> captures, void* window)
    : BackendDevice(DeviceKindAudio), systemOwner_(std::move(system)), system_(*systemOwner_),
      output_(std::move(output)), captures_(std::move(captures)), window_(window),
      name_("DS " + output_.description) {
    registerProperties();
}

// The timer holds a raw pointer to this object, so the stream must be stopped before the members
// go away.
DirectSoundDevice::~DirectSoundDevice() {
    if (primed_.load(std::memory_order_acquire)) prime(false);
    if (acquired_) acquire(false);
}

// Hands the result back unchanged, so that a driver call can be wrapped in it and still be
// compared with DsOk.
int32_t DirectSoundDevice::errorText(int32_t result) const {
    if (result != 0) debugPrint("%s:%s", "DS Error:", resultText(result));
    return result;
}

// An index outside the list is stored as -1, which means no capture. acquire reads it when it
// opens the devices, so a change does not touch a capture device that is already open.
void DirectSoundDevice::setCaptureIndex(int32_t index) {
    captureIndex_ = index >= 0 && static_cast<size_t>(index) < captures_.size() ? index : -1;
}

std::string DirectSoundDevice::captureName() const {
    if (captureIndex_ < 0) return deviceprops::noDeviceName;
    return "DS " + captures_[static_cast<size_t>(captureIndex_)].description;
}

// The latencies are what the next prime streams with; a running stream keeps those it started with.
void DirectSoundDevice::setLatency(int32_t ms) {
    latency_ = std::clamp(ms, 0, maximumLatencyMs());
}

void DirectSoundDevice::setInputLatency(int32_t ms) {
    inputLatency_ = std::clamp(ms, 0, maximumLatencyMs());
}

// The sizes the timer passes work with, fixed for the stream being started (the control thread, before the
// timer runs). The input latency is a stretch of the capture buffer: counted in capture frames.
void DirectSoundDevice::computeStreamSizes() {
    // The setters clamped against the limit of their moment; this applies the current one. It
    // comes before computeBlockFrames, which derives the block size from latency_.
    latency_ = std::min(latency_, maximumLatencyMs());
    inputLatency_ = std::min(inputLatency_, maximumLatencyMs());
    computeBlockFrames();
    block_.frames = blockFrames_;
    block_.output.frames = blockFrames_;
    block_.input.frames = blockFrames_;
    block_.sampleRate = sampleRate_;
    const auto outputFrameBytes = static_cast<uint32_t>(activeOutputs_) * 2;
    // Two bytes for each 16-bit sample: 10 ms at 48000 Hz on two outputs is 480 frames, or 1920
    // bytes.
    latencyBytes_ = static_cast<uint32_t>(latency_ * (sampleRate_ * 0.001) * activeOutputs_ * 2);
    // Never the whole loop: the write must stay behind the play cursor.
    if (bufferBytes_ > outputFrameBytes && latencyBytes_ >= bufferBytes_)
        latencyBytes_ = bufferBytes_ - outputFrameBytes;
    inputLatencyBytes_ = static_cast<uint32_t>(inputLatency_ * (sampleRate_ * 0.001) * captureChannels_ * 2);
}

// A port adds its bit when it is both enabled and active: the first two ports give 0x3, all four
// give 0x33.
uint32_t DirectSoundDevice::speakerMask() const {
    static constexpr uint32_t speakers[4] = {0x1, 0x2, 0x10, 0x20};
    uint32_t mask = 0;
    for (int i = 0; i < std::min(outputChannels_, 4); ++i)
        if (outputPorts_[static_cast<size_t>(i)].enabled && outputPorts_[static_cast<size_t>(i)].active)
            mask |= speakers[i];
    return mask;
}

// Opens the output and, if one is selected, the capture device, settles the channel counts and
// lays out the sample storage that block_ points into. No sound moves until prime. Switching off
// undoes this and also stops a running stream.
AbStatus DirectSoundDevice::acquire(bool on) {
    if (!on) {
        // Called before lock_ is taken: while prime waits for silence to be written, the timer
        // passes need that lock.
        prime(false);
        std::lock_guard<std::mutex> hold(lock_);
        outputPorts_ = {};
        inputPorts_ = {};
        acquired_ = false;
        samples_.clear();
        outputBuffers_.clear();
        inputBuffers_.clear();
        outputNumbers_.clear();
        inputNumbers_.clear();
        // block_ holds pointers into the vectors just cleared, so it must be reset along with
        // them.
        block_ = AudioIoBlock{};
        captureDevice_.reset();
        device_.reset();
        return AbOk;
    }
    if (acquired_) return AbOk;

    outputPorts_ = {};
    inputPorts_ = {};
    outputPorts_[0] = {true, true};
    outputPorts_[1] = {true, true};

    // A failed create is not the end: device_ stays unusable, and acquire can still succeed with
    // the capture device.
    if (errorText(system_.create(output_.id, device_)) == DsOk && device_) {
        errorText(device_->setCooperativeLevel(window_));
        DsCaps caps;
        errorText(device_->getCaps(caps));
        if (!caps.secondaryStereo || !caps.secondary16Bit) {
            device_.reset();
            return AbNoSuchDevice;
        }
        // Four outputs need a driver that is not emulated and reports at least four hardware 3D
        // streaming buffers; otherwise the device is used as stereo.
        outputChannels_ = caps.emulated || caps.maxHw3DStreamingBuffers < 4 ? 2 : 4;
        if (endsInVxd(output_.module)) outputChannels_ = 2;
        // Created just to prove that the device accepts the format, and released at the end of
        // this block. The attempt may itself lower outputChannels_ to 2, which the storage below
        // then follows.
        std::unique_ptr<DsBuffer> trial;
        if (!createOutputBuffer(trial, outputChannels_)) {
            outputChannels_ = 0;
            captureChannels_ = 0;
            device_.reset();
            return AbNoSuchProperty;
        }
    }
    captureChannels_ = 0;
    if (captureIndex_ >= 0 &&
        errorText(system_.createCapture(captures_[static_cast<size_t>(captureIndex_)].id, captureDevice_)) ==
            DsOk &&
        captureDevice_) {
        int channels = 0;
        errorText(captureDevice_->getCaps(channels));
        captureChannels_ = 2;
    }
    if (!device_ && !captureDevice_) return AbNoSuchDevice;
    if (!device_) outputChannels_ = 0;

    block_ = AudioIoBlock{};
    block_.frames = blockFrames_;
    block_.input.frames = blockFrames_;
    block_.output.frames = blockFrames_;
    block_.sampleRate = sampleRate_;
    // One allocation holds the channels in runs of channelFrames floats, outputs first. With two
    // outputs and two captures, capture channel 0 starts at 2 * channelFrames. Blocks are capped
    // at channelFrames, so prime can change the block size without moving this memory.
    samples_.assign(
        static_cast<size_t>(channelFrames) * static_cast<size_t>(outputChannels_ + captureChannels_), 0.0f);
    outputBuffers_.resize(static_cast<size_t>(outputChannels_));
    outputNumbers_.resize(static_cast<size_t>(outputChannels_));
    inputBuffers_.resize(static_cast<size_t>(captureChannels_));
    inputNumbers_.resize(static_cast<size_t>(captureChannels_));
    for (int32_t c = 0; c < outputChannels_; ++c) {
        outputBuffers_[static_cast<size_t>(c)] = samples_.data() + static_cast<size_t>(c) * channelFrames;
        outputNumbers_[static_cast<size_t>(c)] = c;
    }
    for (int32_t c = 0; c < captureChannels_; ++c) {
        inputBuffers_[static_cast<size_t>(c)] =
            samples_.data() + static_cast<size_t>(outputChannels_ + c) * channelFrames;
        inputNumbers_[static_cast<size_t>(c)] = c;
    }
    // These are raw pointers into the member vectors, so the vectors must not be resized while
    // block_ is in use.
    block_.output.buffers = outputBuffers_.data();
    block_.output.ports = outputNumbers_.data();
    block_.input.buffers = inputBuffers_.data();
    block_.input.ports = inputNumbers_.data();
    acquired_ = true;
    return AbOk;
}

void DirectSoundDevice::computeBlockFrames() {
    // Rounds up to the next multiple of 128, even from an exact multiple, so a latency of 0 still
    // gives a block of 128 frames. 20 ms at 48000 Hz is 960 frames, and 960 - 64 + 128 makes 1024,
    // unless channelFrames is lower.
    const auto n = static_cast<int32_t>(latency_ * sampleRate_ * 0.001);
    blockFrames_ = std::min(n - n % 128 + 128, channelFrames);
}

// Starts or stops the stream on an acquired device. Starting creates the buffers, derives the
// sizes from what was really created, resets the positions and only then lets the timer run.
// Failures after the timer request go through releaseStream, so no half-started stream is left.
AbStatus DirectSoundDevice::prime(bool on) {
    if (!on) {
        if (!primed_.load(std::memory_order_acquire)) return AbOk;
        // Every pass from now on writes silence; the sleep lets the timer write it through the whole buffer
        // (a device that is gone plays nothing more).
        stopping_.store(true, std::memory_order_release);
        // Whole frames per millisecond, rounded down, which makes the wait longer rather than
        // shorter. At 48000 Hz a buffer of 4800 frames gives 100 + 10 ms. A rate below 1000 would
        // give zero, hence the test before the division.
        const int32_t perMs = sampleRate_ / 1000;
        if (!lost_.load(std::memory_order_acquire))
            system_.sleepMilliseconds(static_cast<uint32_t>((perMs > 0 ? bufferFrames_ / perMs : 0) + 10));
        releaseStream();
        return AbOk;
    }
    if (isPrimed()) return AbOk;
    // A stream whose device went away still holds its timer and buffers.
    if (primed_.load(std::memory_order_acquire)) releaseStream();
    lost_.store(false, std::memory_order_release);

    activeOutputs_ = 0;
    activeInputs_ = 0;
    for (int i = 0; i < outputChannels_; ++i)
        if (outputPorts_[static_cast<size_t>(i)].enabled && outputPorts_[static_cast<size_t>(i)].active)
            ++activeOutputs_;
    for (int i = 0; i < captureChannels_; ++i)
        if (inputPorts_[static_cast<size_t>(i)].enabled && inputPorts_[static_cast<size_t>(i)].active)
            ++activeInputs_;
    // The last stop left this set, and the new stream would write nothing but silence.
    stopping_.store(false, std::memory_order_relaxed);
    // The output paces the stream, so capture alone cannot be primed.
    if (activeOutputs_ == 0) return AbNoSuchProperty;

    if (!createOutputBuffer(buffer_, activeOutputs_)) return AbNoSuchProperty;
    // The buffer may have come out stereo where more channels were asked for.
    activeOutputs_ = buffer_->format().channels;
    // Losing the capture buffer is not fatal: the stream then runs with outputs alone.
    if (captureDevice_ && activeInputs_ > 0 && !createCaptureBuffer(captureBuffer_)) activeInputs_ = 0;
    if (!captureBuffer_) activeInputs_ = 0;

    block_.output.count = activeOutputs_;
    block_.input.count = activeInputs_;
    // Taken from the buffer itself rather than from the request, because the cursor arithmetic
    // wraps at this size. bufferFrames_ is also the length that later buffers are asked for.
    bufferBytes_ = buffer_->bytes();
    bufferFrames_ = static_cast<int32_t>(bufferBytes_ / (2u * static_cast<uint32_t>(activeOutputs_)));
    captureBytes_ = captureBuffer_ ? captureBuffer_->bytes() : 0;

    // Needs bufferBytes_ and the final activeOutputs_, so it cannot move further up.
    computeStreamSizes();

    // With nothing remaining, the first turn of exchange that gets past its checks moves no
    // frames, asks for a block at once and loops round to write it.
    remaining_ = 0;
    writePosition_ = 0;
    readPosition_ = 0;
    // Without capture the output need not wait for input; set before the timer thread can look.
    inputReady_ = !captureBuffer_;
    clearOutputBuffer();

    // Set before the timer exists, because onTimer returns at once while the device is not primed.
    primed_.store(true, std::memory_order_release);
    timer_ = system_.timeSetEvent(timerPeriodMs(), &DirectSoundDevice::timerProc, this);
    // A device that cannot stream does not stay marked as streaming.
    if (timer_ == 0 || errorText(buffer_->play()) != DsOk) {
        releaseStream();
        return AbNoSuchProperty;
    }
    if (captureBuffer_ && errorText(captureBuffer_->start()) != DsOk) {
        releaseStream();
        return AbNoSuchProperty;
    }
    return AbOk;
}

// The timer goes first: once it is killed no pass runs, and the buffers can be stopped and let go.
void DirectSoundDevice::releaseStream() {
    // The zero test matters because prime also comes here when the timer could not be created.
    if (timer_ != 0) system_.timeKillEvent(timer_);
    timer_ = 0;
    primed_.store(false, std::memory_order_release);
    if (buffer_) errorText(buffer_->stop());
    if (captureBuffer_) errorText(captureBuffer_->stop());
    buffer_.reset();
    captureBuffer_.reset();
}

void DirectSoundDevice::timerProc(void* self) {
    static_cast<DirectSoundDevice*>(self)->onTimer();
}

// Runs on the timer's thread with lock_ held by exchange. The callback must therefore not call
// back into anything that takes lock_, such as acquire(false).
void DirectSoundDevice::deliverBlock(uint32_t timeMs) {
    runCallback(timeMs);
}

// Bytes from writePos up to latency bytes past the write cursor, on the circle of the buffer.
uint32_t DirectSoundDevice::writableOutputBytes(uint32_t writePos) {
    if (!buffer_) return 0;
    uint32_t play = 0;
    uint32_t write = 0;
    const int32_t result = errorText(buffer_->getCurrentPosition(&play, &write));
    // Only a missing driver marks the device as lost. After another error this pass has no bytes
    // to write, and the next one asks again.
    if (result != DsOk) {
        if (result == DsErrNoDriver) lost_.store(true, std::memory_order_release);
        return 0;
    }
    // With a buffer of 19200 bytes, a write cursor at 18000 and a latency of 1920, the target is
    // 19920, which wraps to 720. From a writePos of 17280 that leaves 720 + 19200 - 17280 = 2640
    // bytes, or 660 stereo frames. One subtraction is enough because the latency is kept shorter
    // than the buffer.
    uint32_t target = write + latencyBytes_;
    // A target on the buffer's end is its start: otherwise a pass that wraps there would find a whole
    // buffer writable again, and again.
    if (target >= bufferBytes_) target -= bufferBytes_;
    return target >= writePos ? target - writePos : target + bufferBytes_ - writePos;
}

// Bytes from readPos up to input latency bytes behind the read cursor; 0 until the cursor has first passed
// the input latency.
uint32_t DirectSoundDevice::readableCaptureBytes(uint32_t readPos) {
    if (!captureBuffer_) return 0;
    uint32_t capture = 0;
    uint32_t read = 0;
    const int32_t position = errorText(captureBuffer_->getCurrentPosition(&capture, &read));
    if (position != DsOk) {
        if (position == DsErrNoDriver) lost_.store(true, std::memory_order_release);
        return 0;
    }
    // Stays set until the next prime, so a cursor that wraps back to a low position does not stop
    // the flow again.
    if (read > inputLatencyBytes_) inputReady_ = true;
    if (!inputReady_) return 0;
    const auto bytes = static_cast<int64_t>(captureBytes_);
    // With a ring of 19200 bytes, a latency of 1920, read at 960 and readPos at 17280, d is -960
    // and wraps to 18240, which leaves 960 bytes to read.
    int64_t d = static_cast<int64_t>(read) - static_cast<int64_t>(inputLatencyBytes_);
    if (d < 0 && readPos != 0) d += bytes;
    if (d > bytes) d -= bytes;
    int64_t result = d - static_cast<int64_t>(readPos);
    if (d < static_cast<int64_t>(readPos)) result += bytes;
    return result > 0 ? static_cast<uint32_t>(result) : 0;
}

void DirectSoundDevice::onTimer() {
    if (!isPrimed()) return;
    exchange();
    // Told outside the device lock, by the one pass that found the device gone: later passes end at once.
    if (lost_.load(std::memory_order_acquire)) reportRemoved();
}

// One timer pass: moves as many frames as the cursors allow between the driver's buffers and
// block_, and calls deliverBlock each time a block is used up. The positions and remaining_ carry
// over, so a block may be spread over several passes. The lock keeps acquire(false) from clearing
// the storage meanwhile.
void DirectSoundDevice::exchange() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!buffer_) return;
    const auto outputFrameBytes = static_cast<uint32_t>(activeOutputs_) * 2;
    const auto captureFrameBytes = static_cast<uint32_t>(captureChannels_) * 2;
    bool more = false;
    do {
        more = false;
        uint32_t w = writableOutputBytes(writePosition_);
        // Needed even when the value is replaced below: this call is what sets inputReady_, and it
        // can also find the device lost.
        uint32_t r = readableCaptureBytes(readPosition_);
        const uint32_t now = system_.timeGetTime();
        // With outputs active the play side sets the pace, and the capture is read by the same
        // number of frames.
        if (activeOutputs_ > 0) r = w;
        if (w == 0 && r == 0) break;
        // Tested after both cursor queries, since either of them may have just set it.
        if (lost_.load(std::memory_order_relaxed)) break;
        // Until the capture has run past its latency nothing moves; the next pass looks again rather than
        // this one spinning on the cursors.
        if (!inputReady_) break;
        // Whole frames only; a partial frame is left for a later pass.
        uint32_t frames =
            activeOutputs_ > 0 ? w / outputFrameBytes : (captureFrameBytes ? r / captureFrameBytes : 0);
        // A turn never crosses the end of a block. With blocks of 1024, 200 remaining and room for
        // 700, this turn moves 200 and delivers, and the next moves 500 if the cursors stand
        // still, leaving 524.
        if (frames > remaining_) {
            frames = remaining_;
            more = true;
        }
        if (inputReady_) {
            // The frames of this block already moved. Output and input use the same offset, so the
            // callback finds a whole block of input when the last of its previous output has been
            // written.
            const uint32_t offset = static_cast<uint32_t>(block_.frames) - remaining_;
            writeOutput(writePosition_, frames, offset);
            readInput(readPosition_, frames, offset);
            // Moves on even if readInput could not lock its range, which keeps the capture in step
            // with the output.
            if (captureBytes_ > 0) {
                readPosition_ += captureFrameBytes * frames;
                if (readPosition_ >= captureBytes_) readPosition_ -= captureBytes_;
            }
            remaining_ -= frames;
            if (remaining_ == 0) {
                // Comes after the copies above: the callback refills the output block, and frames
                // not yet written would be lost.
                deliverBlock(now);
                remaining_ = static_cast<uint32_t>(block_.frames);
            }
        }
        writePosition_ += frames * outputFrameBytes;
        // Less than a whole buffer is ever writable, so one subtraction brings the position back
        // into range.
        if (writePosition_ >= bufferBytes_) writePosition_ -= bufferBytes_;
    } while (more);
}

// The buffer loops from the moment it plays, so whatever it held before the first pass would be
// heard. A failed lock leaves the contents as they are and does not stop prime.
void DirectSoundDevice::clearOutputBuffer() {
    DsRegions regions;
    if (errorText(buffer_->lock(0, bufferBytes_, regions)) != DsOk) return;
    if (regions.first) std::memset(regions.first, 0, regions.firstBytes);
    if (regions.second) std::memset(regions.second, 0, regions.secondBytes);
    errorText(buffer_->unlock(regions));
}

// Copies frames from block_, starting at offset, into the looping buffer as interleaved 16-bit
// samples. A range that runs past the buffer's end comes back from lock as two regions, the second
// at the buffer's start.
void DirectSoundDevice::writeOutput(uint32_t writePos, uint32_t frames, uint32_t offset) {
    if (frames == 0 || !buffer_) return;
    const auto frameBytes = static_cast<uint32_t>(activeOutputs_) * 2;
    DsRegions regions;
    // The caller advances its position even when nothing could be written here.
    if (errorText(buffer_->lock(writePos, frames * frameBytes, regions)) != DsOk) return;
    // While stopping, the callback still runs and the positions still move; just the samples are
    // replaced by zeros.
    const bool silent = stopping_.load(std::memory_order_acquire);
    const int32_t channels = std::min(block_.output.count, activeOutputs_);
    uint8_t* region = regions.first;
    uint32_t left = regions.firstBytes;
    bool second = false;
    // The locked bytes normally end the loop; this bound keeps offset inside the block's channel
    // buffers.
    while (offset < static_cast<uint32_t>(block_.output.frames)) {
        // Fewer bytes than a frame means the region is used up: go on in the second one, once, or
        // stop if there is none.
        if (left < frameBytes) {
            if (second || !regions.second || regions.secondBytes < frameBytes) break;
            region = regions.second;
            left = regions.secondBytes;
            second = true;
        }
        for (int32_t c = 0; c < channels; ++c) {
            const int16_t sample = silent ? int16_t(0) : toSample(block_.output.buffers[c][offset]);
            std::memcpy(region + c * 2, &sample, 2);
        }
        region += frameBytes;
        left -= frameBytes;
        ++offset;
    }
    errorText(buffer_->unlock(regions));
}

// The counterpart of writeOutput: splits the interleaved capture samples into the block's channel
// buffers, with the same step from the first region to the second.
void DirectSoundDevice::readInput(uint32_t readPos, uint32_t frames, uint32_t offset) {
    if (frames == 0 || !captureBuffer_) return;
    const auto frameBytes = static_cast<uint32_t>(captureChannels_) * 2;
    DsRegions regions;
    if (errorText(captureBuffer_->lock(readPos, frames * frameBytes, regions)) != DsOk) return;
    // The stride covers the captured channels while only the active count is copied, so channels
    // beyond it are stepped over.
    const int32_t channels = std::min(block_.input.count, captureChannels_);
    const uint8_t* region = regions.first;
    uint32_t left = regions.firstBytes;
    bool second = false;
    while (offset < static_cast<uint32_t>(block_.input.frames)) {
        if (left < frameBytes) {
            if (second || !regions.second || regions.secondBytes < frameBytes) break;
            region = regions.second;
            left = regions.secondBytes;
            second = true;
        }
        for (int32_t c = 0; c < channels; ++c) {
            int16_t sample = 0;
            std::memcpy(&sample, region + c * 2, 2);
            // The inverse of the scale in toSample: 32767 becomes 1.0, and -32768 lands slightly
            // below -1.
            block_.input.buffers[c][offset] = sample * (1.0f / 32767.0f);
        }
        region += frameBytes;
        left -= frameBytes;
        ++offset;
    }
    errorText(captureBuffer_->unlock(regions));
}

// Tries the requested channel count first and then plain stereo, so success does not mean that the
// count was granted: the caller has to read it from the buffer's format.
bool DirectSoundDevice::createOutputBuffer(std::unique_ptr<DsBuffer>& out, int32_t channels) {
    if (!device_) return false;
    DsFormat format;
    format.channels = channels;
    format.rate = sampleRate_;
    // More than two channels need the extensible wave format, which carries the speaker mask.
    format.extensible = channels > 2;
    format.channelMask = speakerMask();
    errorText(device_->compact());
    // Failures of these two calls are logged and otherwise ignored; the secondary buffer decides
    // the outcome.
    errorText(device_->setPrimaryFormat(format));
    const auto bytes = static_cast<uint32_t>(channels * 2 * bufferFrames_);
    if (errorText(device_->createBuffer(format, bytes, out)) == DsOk && out) return true;
    // Remains at 2 after this call, so later code sees a stereo device. The fallback keeps the
    // length in frames: 4800 frames take 38400 bytes with four channels and 19200 in stereo.
    outputChannels_ = 2;
    DsFormat stereo;
    stereo.channels = 2;
    stereo.rate = sampleRate_;
    return errorText(device_->createBuffer(stereo, static_cast<uint32_t>(bufferFrames_ * 2 * 2), out)) ==
               DsOk &&
           out;
}

// Sized from the capture channels: the capture buffer is a ring of capture frames.
bool DirectSoundDevice::createCaptureBuffer(std::unique_ptr<DsCaptureBuffer>& out) {
    if (!captureDevice_) return false;
    DsFormat format;
    format.channels = captureChannels_;
    format.rate = sampleRate_;
    // The same bufferFrames_ as the output request, so both rings are asked to span the same time
    // even if their channel counts differ.
    const auto bytes = static_cast<uint32_t>(bufferFrames_ * 2 * captureChannels_);
    return errorText(captureDevice_->createBuffer(format, bytes, out)) == DsOk && out;
}
