/*
 * Simulates wave output and input devices as two queues of caller-owned headers inside one shared
 * State. write and addBuffer queue a header; finishOutput and finishInput take the oldest one,
 * mark it done and wake whoever sits in SimSignals::wait. Those completions come either from
 * completeOutput and completeInput or from a pacer thread that openOut starts. The state's mutex
 * guards the queues, flags and counters, and its one condition variable serves the waiters, the
 * pacer and waitForWrites alike. The streams and signals share ownership of the State, so it lives
 * as long as the last of them.
 */
#include "platform/audio/SimWave.h"

#include <algorithm>
#include <chrono>

namespace platform::wave {

namespace {

using State = SimWaveSystem::State;

WaveResult query(const std::vector<SimWaveDeviceSpec>& specs, int index, const WaveFormat& format) {
    if (index < 0 || static_cast<size_t>(index) >= specs.size()) return WaveErrBadDevice;
    const SimWaveDeviceSpec& spec = specs[static_cast<size_t>(index)];
    if (std::find(spec.rates.begin(), spec.rates.end(), format.rate) == spec.rates.end())
        return WaveErrBadFormat;
    // A maxChannels of 16 or more lifts the limit altogether: with 2 a six-channel format is
    // refused, with 16 even eighteen channels pass.
    if (format.channels < 1 || (spec.maxChannels < 16 && format.channels > spec.maxChannels))
        return WaveErrBadFormat;
    return WaveOk;
}

class SimSignals : public WaveSignals {
public:
    explicit SimSignals(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void requestStop() override {
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->stop = true;
        state_->changed.notify_all();
    }

    // Both stream arguments are ignored, as the shared flags already tell which side finished.
    // Stop comes before output, and output before input; an input completion passed over keeps its
    // flag for the next call.
    WaveWake wait(WaveOut*, WaveIn*) override {
        std::unique_lock<std::mutex> hold(state_->lock);
        state_->changed.wait(hold, [&] { return state_->stop || state_->outputDone || state_->inputDone; });
        // The stop flag is not cleared here, so further waits also return Stop until makeSignals
        // or openOut resets it.
        if (state_->stop) return WaveWake::Stop;
        if (state_->outputDone) {
            // This is a flag and not a count: two buffers finished before the wait give one wake,
            // so the caller has to look at done in each header.
            state_->outputDone = false;
            return WaveWake::OutputDone;
        }
        state_->inputDone = false;
        return WaveWake::InputDone;
    }

private:
    std::shared_ptr<State> state_;
};

class SimOut : public WaveOut {
public:
    explicit SimOut(std::shared_ptr<State> state) : state_(std::move(state)) {}

    WaveResult prepare(WaveHeader& header) override {
        header.prepared = true;
        return WaveOk;
    }
    WaveResult unprepare(WaveHeader& header) override {
        // A queued header can't be unprepared until it is finished or the stream is reset.
        if (!header.done.load()) return WaveErrStillPlaying;
        header.prepared = false;
        return WaveOk;
    }
    // Queues the header's address and not a copy, so the header and its data must stay alive until
    // done is set.
    WaveResult write(WaveHeader& header) override {
        if (!header.prepared) return WaveErrUnprepared;
        std::lock_guard<std::mutex> hold(state_->lock);
        header.done.store(false);
        state_->outQueue.push_back(&header);
        ++state_->writes;
        // A copy of the 16-bit samples, two bytes each, which stays readable after the caller
        // refills its buffer.
        state_->lastWritten.assign(header.data, header.data + header.bytes / 2);
        state_->changed.notify_all();
        return WaveOk;
    }
    WaveResult pause() override { return WaveOk; }
    WaveResult restart() override { return WaveOk; }
    // Gives all queued headers back as done, but leaves outputDone and the position alone and
    // notifies nobody, so a thread in wait sleeps on.
    WaveResult reset() override {
        std::lock_guard<std::mutex> hold(state_->lock);
        for (WaveHeader* header : state_->outQueue)
            header->done.store(true);
        state_->outQueue.clear();
        return WaveOk;
    }
    WaveResult close() override {
        // Has to come before the lock is taken: stopPacer locks the same mutex and joins a thread
        // that needs it to leave its loop.
        state_->stopPacer();
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->outOpen = false;
        return WaveOk;
    }
    WaveResult getPositionSamples(uint32_t& samples) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        if (state_->positionFails) return WaveErrGeneric;
        samples = state_->position;
        return WaveOk;
    }

private:
    std::shared_ptr<State> state_;
};

class SimIn : public WaveIn {
public:
    explicit SimIn(std::shared_ptr<State> state) : state_(std::move(state)) {}

    WaveResult prepare(WaveHeader& header) override {
        header.prepared = true;
        return WaveOk;
    }
    WaveResult unprepare(WaveHeader& header) override {
        if (!header.done.load()) return WaveErrStillPlaying;
        header.prepared = false;
        return WaveOk;
    }
    WaveResult addBuffer(WaveHeader& header) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        header.done.store(false);
        // Stays 0 until finishInput fills the buffer, so a header handed back by reset can be told
        // from a recorded one.
        header.recorded = 0;
        state_->inQueue.push_back(&header);
        return WaveOk;
    }
    WaveResult start() override { return WaveOk; }
    WaveResult stop() override { return WaveOk; }
    WaveResult reset() override {
        std::lock_guard<std::mutex> hold(state_->lock);
        for (WaveHeader* header : state_->inQueue)
            header->done.store(true);
        state_->inQueue.clear();
        return WaveOk;
    }
    WaveResult close() override {
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->inOpen = false;
        return WaveOk;
    }

private:
    std::shared_ptr<State> state_;
};

} // namespace

SimWaveSystem::SimWaveSystem(std::vector<SimWaveDeviceSpec> outputs, std::vector<SimWaveDeviceSpec> inputs)
    : outputs_(std::move(outputs)), inputs_(std::move(inputs)), state_(std::make_shared<State>()) {}

SimWaveSystem::~SimWaveSystem() {
    // The pacer uses the State through a bare pointer, and destroying a std::thread that is still
    // joinable ends the program, so it is joined here.
    state_->stopPacer();
}

// The caller must hold the lock. Returns false and changes nothing when no buffer is queued.
bool State::finishOutput() {
    if (outQueue.empty()) return false;
    WaveHeader* header = outQueue.front();
    outQueue.pop_front();
    // The position counts frames: 4096 bytes of stereo are 2048 samples, so it moves by 1024. When
    // counting is off, only setPosition moves it. The header is read before done is set, since its
    // owner may reuse it from then on.
    if (counted) position += header->bytes / 2 / static_cast<uint32_t>(std::max(outChannels, 1));
    header->done.store(true);
    outputDone = true;
    changed.notify_all();
    return true;
}

// The caller must hold the lock. The samples and the recorded length are written before done, so a
// thread that sees done finds both complete.
bool State::finishInput(int16_t value) {
    if (inQueue.empty()) return false;
    WaveHeader* header = inQueue.front();
    std::fill(header->data, header->data + header->bytes / 2, value);
    header->recorded = header->bytes;
    header->done.store(true);
    inQueue.pop_front();
    inputDone = true;
    changed.notify_all();
    return true;
}

// One buffer a buffer length, on deadlines of the clock; after a long stall (a debugger, a loaded machine)
// the pace goes on from now instead of rushing.
void State::startPacer(uint32_t bufferFrames, int rate) {
    // An earlier pacer must be joined first, because assigning to a std::thread that is still
    // running ends the program.
    stopPacer();
    // 480 frames at 48000 Hz give 10 ms. Zero frames or a rate below 1 count as 1, which avoids a
    // zero period and a division by zero.
    const auto period = std::chrono::nanoseconds(
        static_cast<int64_t>(1e9 * std::max<uint32_t>(bufferFrames, 1) / std::max(rate, 1)));
    {
        std::lock_guard<std::mutex> hold(lock);
        // Set before the thread exists; otherwise its first check would find pacing off and it
        // would leave at once.
        pacing = true;
    }
    pacer = std::thread([this, period] {
        auto deadline = std::chrono::steady_clock::now() + period;
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            // True means pacing was turned off, false that the deadline passed. A notification for
            // a write or a completion only causes another check, and the wait goes on to the same
            // deadline.
            if (changed.wait_until(hold, deadline, [&] { return !pacing; })) return;
            // Input is filled with silence, and both calls run under the lock held here. An empty
            // queue just lets the period go by.
            finishInput(0);
            finishOutput();
            deadline += period;
            const auto now = std::chrono::steady_clock::now();
            // With a 10 ms period, being up to 80 ms behind the next deadline is caught up by
            // passes without a pause; beyond that the next one is due 10 ms from now.
            if (now > deadline + 8 * period) deadline = now + period;
        }
    });
}

void State::stopPacer() {
    {
        std::lock_guard<std::mutex> hold(lock);
        pacing = false;
        changed.notify_all();
    }
    // Joined after the lock is released, since the pacer needs it to wake and return. With no
    // pacer running this does nothing.
    if (pacer.joinable()) pacer.join();
}

void SimWaveSystem::setPosition(uint32_t samples) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->position = samples;
}

void SimWaveSystem::setPositionFails(bool fails) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->positionFails = fails;
}

bool SimWaveSystem::completeOutput() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->finishOutput();
}

bool SimWaveSystem::completeInput(int16_t value) {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->finishInput(value);
}

// Counts writes since the last openOut, not since this call. Gives up after five seconds and
// returns false.
bool SimWaveSystem::waitForWrites(int n) {
    std::unique_lock<std::mutex> hold(state_->lock);
    return state_->changed.wait_for(hold, std::chrono::seconds(5), [&] { return state_->writes >= n; });
}

int SimWaveSystem::writes() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->writes;
}

std::vector<int16_t> SimWaveSystem::lastWritten() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->lastWritten;
}

bool SimWaveSystem::outputOpen() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->outOpen;
}

bool SimWaveSystem::inputOpen() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->inOpen;
}

int SimWaveSystem::queuedInputs() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return static_cast<int>(state_->inQueue.size());
}

bool SimWaveSystem::outName(int index, std::string& name) {
    if (index < 0 || index >= outCount()) return false;
    name = outputs_[static_cast<size_t>(index)].name;
    return true;
}

bool SimWaveSystem::inName(int index, std::string& name) {
    if (index < 0 || index >= inCount()) return false;
    name = inputs_[static_cast<size_t>(index)].name;
    return true;
}

WaveResult SimWaveSystem::queryOut(int index, const WaveFormat& format) {
    return query(outputs_, index, format);
}

WaveResult SimWaveSystem::queryIn(int index, const WaveFormat& format) {
    return query(inputs_, index, format);
}

// A refusal comes before the index and format are looked at, and a failed open leaves the shared
// state as it was. The signals argument is not needed, because completions travel through that
// state.
WaveResult SimWaveSystem::openOut(int index, const WaveFormat& format, uint32_t bufferFrames, WaveSignals&,
                                  std::unique_ptr<WaveOut>& out) {
    if (refuseOut_) return WaveErrAllocated;
    const WaveResult result = query(outputs_, index, format);
    if (result != WaveOk) return result;
    {
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->outOpen = true;
        state_->writes = 0;
        state_->outputDone = false;
        state_->stop = false;
        state_->counted = counted_;
        state_->outChannels = format.channels;
        // Without counting, a position set earlier survives the open.
        if (counted_) state_->position = 0;
        out = std::make_unique<SimOut>(state_);
    }
    // Started outside the block above, because startPacer takes the same lock. This one thread
    // also completes input buffers, so paced recording runs only while an output is open.
    if (paced_) state_->startPacer(bufferFrames, format.rate);
    return WaveOk;
}

WaveResult SimWaveSystem::openIn(int index, const WaveFormat& format, uint32_t, WaveSignals&,
                                 std::unique_ptr<WaveIn>& out) {
    if (refuseIn_) return WaveErrAllocated;
    const WaveResult result = query(inputs_, index, format);
    if (result != WaveOk) return result;
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->inOpen = true;
    state_->inputDone = false;
    out = std::make_unique<SimIn>(state_);
    return WaveOk;
}

std::unique_ptr<WaveSignals> SimWaveSystem::makeSignals() {
    std::lock_guard<std::mutex> hold(state_->lock);
    // Clears an earlier stop, so the first wait on the new signals does not return Stop at once.
    // The flag is shared by all signals of this system.
    state_->stop = false;
    return std::make_unique<SimSignals>(state_);
}

std::string SimWaveSystem::errorText(WaveResult result) {
    return result == WaveErrAllocated ? "The device is already in use." : "The device refused the request.";
}

} // namespace platform::wave
