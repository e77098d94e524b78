// The wave-device back-end: probe, buffers, start and stop, and the stream loop. Its properties are in
// MmeProperties.cpp.

#include "ab/src/mme/MmeDevice.h"

#include "gp/src/Common/MessageBox.h"
#include "gp/src/Common/Thread.h"

#include <algorithm>

using namespace platform::wave;

namespace {

// Asked in this ascending order, so the list of accepted rates comes out sorted as well.
constexpr int32_t probeRates[] = {8000, 11025, 22050, 32000, 44100, 48000, 64000, 88200, 96000, 192000};
constexpr int32_t timeCritical = 15;

// float x 32767, truncated toward zero and held inside 16 bits; NaN is silence.
int16_t toSample(float value) {
    // For example 0.5 becomes 16383.5 and is cut to 16383, while -1.5 becomes -49150.5 and is held
    // at -32768.
    const float scaled = value * 32767.0f;
    // The test is negated so that NaN, which fails every ordered comparison, lands here too; it is
    // then told apart because it does not equal itself. Casting it or an out-of-range float to an
    // integer would be undefined.
    if (!(scaled > -32768.0f)) return scaled == scaled ? int16_t(-32768) : int16_t(0);
    if (scaled >= 32767.0f) return 32767;
    return static_cast<int16_t>(scaled);
}

} // namespace

class MmeDevice::StreamThread : public Thread {
public:
    explicit StreamThread(MmeDevice& device) : device_(device) {}

protected:
    void run() override { device_.run(); }

private:
    MmeDevice& device_;
};

// The properties are registered last, once the names they hand out are set. An output whose name
// can't be read is called just "MME " and still becomes a device.
MmeDevice::MmeDevice(std::shared_ptr<WaveSystem> system, int outIndex)
    : BackendDevice(DeviceKindAudio), system_(std::move(system)), outIndex_(outIndex),
      captureName_(deviceprops::noDeviceName) {
    std::string product;
    name_ = "MME " + (system_->outName(outIndex_, product) ? product : std::string());
    registerProperties();
}

// Tests primed_ and not isPrimed(): after an output failure isPrimed() is already false, but the
// thread object and the open devices still have to be let go. The stream thread holds a reference
// to this device, so it must be joined before the members go.
MmeDevice::~MmeDevice() {
    if (primed_) prime(false);
    if (acquired_) acquire(false);
}

// The highest channel count the device takes at 44100 Hz; one that takes all 16 is taken as stereo.
int32_t MmeDevice::probeChannels(bool input, int index) {
    // Every count is tried even after a refusal, so a device that takes 2 and 6 channels but not 3
    // gives 6. One that takes none gives 0.
    int32_t most = 0;
    for (int channels = 1; channels <= 16; ++channels) {
        const WaveFormat format{channels, 44100};
        if ((input ? system_->queryIn(index, format) : system_->queryOut(index, format)) == WaveOk)
            most = channels;
    }
    return most == 16 ? 2 : most;
}

void MmeDevice::probe() {
    rates_.clear();
    // Rates are always asked in stereo, whatever channel count is found below.
    for (int32_t rate : probeRates)
        if (system_->queryOut(outIndex_, WaveFormat{2, rate}) == WaveOk) rates_.push_back(rate);
    outputChannels_ = probeChannels(false, outIndex_);
    inputChannels_ = inIndex_ >= 0 ? probeChannels(true, inIndex_) : 0;
}

// Acquiring twice is harmless, but releasing a device that isn't acquired returns AbNotReady.
// Acquiring only measures the device and builds the buffers; the wave devices themselves are
// opened in prime().
AbStatus MmeDevice::acquire(bool on) {
    if (!on) {
        if (!acquired_) return AbNotReady;
        // The stream has to end first: the wave headers point into the sample buffers freed below,
        // and the stream thread reads and writes them.
        if (primed_) prime(false);
        for (Buffer& buffer : outBuffers_)
            buffer.samples = {};
        for (Buffer& buffer : inBuffers_)
            buffer.samples = {};
        samples_ = {};
        outputBuffers_.clear();
        inputBuffers_.clear();
        outputNumbers_.clear();
        inputNumbers_.clear();
        ports_.clear();
        // The block holds raw pointers into the vectors just cleared, so it is emptied with them.
        block_ = AudioIoBlock{};
        acquired_ = false;
        return AbOk;
    }
    if (acquired_) return AbOk;
    // The probe comes before any allocation because the channel counts it finds size all the
    // buffers below.
    probe();

    for (Buffer& buffer : outBuffers_)
        buffer.samples.assign(static_cast<size_t>(outputFrames_) * static_cast<size_t>(outputChannels_), 0);
    for (Buffer& buffer : inBuffers_)
        buffer.samples.assign(static_cast<size_t>(inputFrames_) * static_cast<size_t>(inputChannels_), 0);

    // The callback reads a whole block of input, which may be longer than an input buffer: the float input
    // buffers hold a block whatever the input buffer length, and what the input buffer lacks stays silent.
    const int32_t inputFloatFrames = std::max(inputFrames_, outputFrames_);
    const int32_t inputs = inIndex_ >= 0 ? inputChannels_ : 0;
    // One allocation holds every channel as its own run of floats, outputs first, then inputs.
    // With two outputs, two inputs and 4096 frames each way that is 16384 floats, and the first
    // input starts at 8192.
    samples_.assign(static_cast<size_t>(outputFrames_) * static_cast<size_t>(outputChannels_) +
                        static_cast<size_t>(inputFloatFrames) * static_cast<size_t>(inputs),
                    0.0f);
    block_ = AudioIoBlock{};
    outputBuffers_.resize(static_cast<size_t>(outputChannels_));
    outputNumbers_.resize(static_cast<size_t>(outputChannels_));
    inputBuffers_.resize(static_cast<size_t>(inputs));
    inputNumbers_.resize(static_cast<size_t>(inputs));
    // The channel pointers lead into samples_, so it must not be resized while the device is
    // acquired.
    float* next = samples_.data();
    for (int32_t c = 0; c < outputChannels_; ++c, next += outputFrames_) {
        outputBuffers_[static_cast<size_t>(c)] = next;
        outputNumbers_[static_cast<size_t>(c)] = c;
    }
    for (int32_t c = 0; c < inputs; ++c, next += inputFloatFrames) {
        inputBuffers_[static_cast<size_t>(c)] = next;
        inputNumbers_[static_cast<size_t>(c)] = c;
    }
    block_.input.count = inputs;
    block_.input.frames = inputs > 0 ? inputFrames_ : 0;
    block_.input.buffers = inputBuffers_.data();
    block_.input.ports = inputNumbers_.data();
    block_.output.count = outputChannels_;
    block_.output.frames = outputFrames_;
    block_.output.buffers = outputBuffers_.data();
    block_.output.ports = outputNumbers_.data();
    // The output length sets the block length; the stream thread converts this many frames each
    // way per block.
    block_.frames = outputFrames_;
    block_.sampleRate = sampleRate_;

    ports_.reset(inputs, outputChannels_);
    ports_.nameNumbered(false, captureName_);
    ports_.nameNumbered(true, name_);
    // The first two outputs start out active and enabled. A mono device gets neither set here.
    if (outputChannels_ >= 2)
        for (int i = 0; i < 2; ++i) {
            ports_.port(true, i).active = 1;
            ports_.port(true, i).enabled = 1;
        }
    acquired_ = true;
    return AbOk;
}

// Opens the output, queues silence, opens the input if one is chosen, and starts the thread last.
// AbNotReady doesn't always mean that nothing runs: when only the input fails to open, the output
// streams on and primed_ is true.
AbStatus MmeDevice::prime(bool on) {
    if (!on) {
        if (!primed_) return AbOk;
        stopStream();
        return AbOk;
    }
    if (!acquired_) return AbNotReady;
    // A stream whose device failed is let go before a new one is opened.
    if (primed_ && lost_.load(std::memory_order_acquire)) stopStream();
    if (primed_) return AbOk;
    // Cleared before the new thread exists, so a failure that thread reports can't be wiped out
    // here.
    lost_.store(false, std::memory_order_release);

    // Made before the devices because both open calls take it, and the thread later waits on it.
    signals_ = system_->makeSignals();
    switches_.store(0, std::memory_order_relaxed);
    const WaveFormat outFormat{outputChannels_, sampleRate_};
    WaveResult result =
        system_->openOut(outIndex_, outFormat, static_cast<uint32_t>(outputFrames_), *signals_, out_);
    if (result != WaveOk) {
        signals_.reset();
        showMessageBox(("Could not open MME output device !\n" + system_->errorText(result)).c_str(), 0, 0);
        return AbNotReady;
    }
    // Two buffers of silence queued before the stream runs.
    for (Buffer& buffer : outBuffers_) {
        std::fill(buffer.samples.begin(), buffer.samples.end(), int16_t(0));
        buffer.header.data = buffer.samples.data();
        // Two bytes per sample: 4096 stereo frames are 8192 samples, or 16384 bytes.
        buffer.header.bytes = static_cast<uint32_t>(buffer.samples.size() * 2);
        out_->prepare(buffer.header);
    }
    // Held while both buffers are queued, so that playing can't start with only the first one in
    // place.
    out_->pause();
    for (Buffer& buffer : outBuffers_)
        out_->write(buffer.header);
    // Index of the buffer queued first, which is the one serveOutput() expects to finish first.
    currentOut_ = 0;
    out_->restart();

    AbStatus status = AbOk;
    // A negative index makes serveOutput() skip the input, both without a capture device and when
    // opening it fails below.
    currentIn_ = -1;
    if (inIndex_ >= 0) {
        const WaveFormat inFormat{inputChannels_, sampleRate_};
        result = system_->openIn(inIndex_, inFormat, static_cast<uint32_t>(inputFrames_), *signals_, in_);
        if (result != WaveOk) {
            // The output streams on without input.
            showMessageBox(("Could not open MME input device !\n" + system_->errorText(result)).c_str(), 0,
                           0);
            status = AbNotReady;
        } else {
            for (Buffer& buffer : inBuffers_) {
                buffer.header.data = buffer.samples.data();
                buffer.header.bytes = static_cast<uint32_t>(buffer.samples.size() * 2);
                in_->prepare(buffer.header);
            }
            in_->stop();
            for (Buffer& buffer : inBuffers_)
                in_->addBuffer(buffer.header);
            currentIn_ = 0;
            in_->start();
        }
    }
    // The thread starts once the devices it waits on are open; until then it would only have waited.
    blocks_.store(0, std::memory_order_relaxed);
    thread_ = std::make_unique<StreamThread>(*this);
    // Without a thread nothing would refill the buffers, so both devices are dropped again and
    // primed_ stays false.
    if (!thread_->start()) {
        thread_.reset();
        out_->reset();
        if (in_) in_->reset();
        out_.reset();
        in_.reset();
        signals_.reset();
        return AbNotReady;
    }
    ThreadPriority critical;
    critical.setValue(timeCritical);
    thread_->handle().setPriority(critical);
    // Set only now, since stopStream() relies on the signals, the thread and the output all being
    // there.
    primed_ = true;
    startTime_ = system_->timeGetTime();
    return status;
}

// The stop request wins over any pending buffer; once the thread has ended the devices hand their buffers
// back.
void MmeDevice::stopStream() {
    signals_->requestStop();
    thread_->join();
    thread_->closeHandle();
    thread_.reset();
    out_->reset();
    if (in_) {
        in_->reset();
        for (Buffer& buffer : inBuffers_) {
            // Waits for the device to mark the buffer done, at most 500 looks of 10 ms, about 5
            // seconds, so a device that never answers can't hang the control thread for good.
            for (int look = 0; look < 500 && !buffer.header.done.load(std::memory_order_acquire); ++look)
                system_->sleepMilliseconds(10);
            in_->unprepare(buffer.header);
        }
        in_->close();
    }
    for (Buffer& buffer : outBuffers_) {
        for (int look = 0; look < 500 && !buffer.header.done.load(std::memory_order_acquire); ++look)
            system_->sleepMilliseconds(10);
        out_->unprepare(buffer.header);
    }
    // A failed close is only reported; the teardown below goes on regardless, so the device can be
    // primed again.
    const WaveResult result = out_->close();
    if (result != WaveOk)
        showMessageBox(("Could not close MME output device !\n" + system_->errorText(result)).c_str(), 0, 0);
    out_.reset();
    in_.reset();
    signals_.reset();
    currentOut_ = -1;
    currentIn_ = -1;
    primed_ = false;
}

// On a failed output the thread only sets lost_. It leaves primed_ and the open devices alone,
// because those belong to the control thread, which cleans up in stopStream().
void MmeDevice::run() {
    for (;;) {
        switch (signals_->wait(out_.get(), in_.get())) {
        case WaveWake::Stop:
            return;
        case WaveWake::OutputFailed:
            // The device is gone: the thread ends and the device no longer counts as streaming.
            lost_.store(true, std::memory_order_release);
            return;
        case WaveWake::InputDone:
            break; // input is taken when the output asks for a block
        case WaveWake::OutputDone:
            // Counts finished output buffers; playPosition() subtracts that many buffer lengths
            // from the device's running position.
            switches_.fetch_add(1, std::memory_order_relaxed);
            serveOutput();
            break;
        }
    }
}

// Refills finished output buffers in turn and stops at the first one still playing, so one wake
// can serve both buffers if both have run out.
void MmeDevice::serveOutput() {
    if (currentOut_ < 0) return;
    const int32_t frames = block_.frames;
    while (outBuffers_[static_cast<size_t>(currentOut_)].header.done.load(std::memory_order_acquire)) {
        // The input is never waited for: if none is finished, the float input buffers are left as
        // they are and the output is still served on time.
        if (currentIn_ >= 0 &&
            inBuffers_[static_cast<size_t>(currentIn_)].header.done.load(std::memory_order_acquire)) {
            const Buffer& in = inBuffers_[static_cast<size_t>(currentIn_)];
            // Bytes to samples to frames: 16384 recorded bytes in stereo are 8192 samples, or 4096
            // frames. The minimum keeps the copy within one block, and the maximum avoids dividing
            // by zero channels.
            const int32_t held =
                std::min(frames, static_cast<int32_t>(in.header.recorded / 2 /
                                                      static_cast<uint32_t>(std::max(inputChannels_, 1))));
            // Splits the interleaved samples into one run per channel. If 1024 frames were
            // recorded for a block of 4096, the other 3072 are filled with silence.
            for (int32_t c = 0; c < block_.input.count; ++c) {
                float* target = block_.input.buffers[c];
                for (int32_t j = 0; j < held; ++j)
                    target[j] = in.samples[static_cast<size_t>(j * inputChannels_ + c)] * (1.0f / 32768.0f);
                std::fill(target + held, target + frames, 0.0f);
            }
            // Goes back to the device only after the conversion, since the device may then
            // overwrite it. A second finished buffer is returned as well, without being converted,
            // so input doesn't pile up behind the output.
            while (currentIn_ >= 0 &&
                   inBuffers_[static_cast<size_t>(currentIn_)].header.done.load(std::memory_order_acquire)) {
                in_->addBuffer(inBuffers_[static_cast<size_t>(currentIn_)].header);
                currentIn_ ^= 1;
            }
        }
        runCallback(system_->timeGetTime());
        Buffer& out = outBuffers_[static_cast<size_t>(currentOut_)];
        // Interleaves the channels again: in stereo, frame 3 of channel 1 goes to sample 7.
        for (int32_t c = 0; c < block_.output.count; ++c) {
            const float* source = block_.output.buffers[c];
            for (int32_t j = 0; j < frames; ++j)
                out.samples[static_cast<size_t>(j * outputChannels_ + c)] = toSample(source[j]);
        }
        out_->write(out.header);
        // Flips between 0 and 1, following the order in which the buffers were queued.
        currentOut_ ^= 1;
        // Raised after the write, so a reader of blocksDone() only sees blocks already handed to
        // the device.
        blocks_.fetch_add(1, std::memory_order_release);
    }
}
