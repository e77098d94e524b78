// The simulated sound cards: each the real back-end's device over a simulated system layer of its own, and
// the hardware side a test holds of it.

#include "ab/src/sim/SimAudioDevice.h"

#include "ab/src/MidiTime.h"
#include "ab/src/ds/DirectSoundDevice.h"
#include "ab/src/ds/DirectSoundFamily.h"
#include "ab/src/mme/MmeFamily.h"
#include "platform/audio/SimDirectSound.h"
#include "platform/audio/SimWave.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr uint32_t stepFrames = 128; // the block lengths of a "DS " device are whole multiples of it

// The layers own the card of their device: the device holds the last reference to its layer, so the card
// goes when the device does.
class CardDsSystem : public platform::ds::SimDsSystem {
public:
    using SimDsSystem::SimDsSystem;
    ~CardDsSystem() override { card.reset(); }
    std::unique_ptr<SimAudioDevice> card;
};

class CardWaveSystem : public platform::wave::SimWaveSystem {
public:
    using SimWaveSystem::SimWaveSystem;
    ~CardWaveSystem() override { card.reset(); }
    std::unique_ptr<SimAudioDevice> card;
};

std::string withoutPrefix(const std::string& name, const char* prefix) {
    const std::string p(prefix);
    return name.compare(0, p.size(), p) == 0 ? name.substr(p.size()) : name;
}

void enumerateDirectSound(SimAudioDeviceSpec spec, SimPacing pacing, const EnumerationContext& context,
                          DeviceList& devices) {
    platform::ds::SimDsDeviceSpec output;
    output.info.description = withoutPrefix(spec.name, "DS ");
    output.info.id = spec.name;
    // Four outputs where the card has them (a driver of its own with streaming buffers to spare).
    output.caps = {true, true, false, spec.outputs >= 4 ? 4 : 0};
    std::vector<platform::ds::DsDeviceInfo> captures;
    for (const std::string& name : spec.captureDevices)
        captures.push_back({name, withoutPrefix(name, "DS "), ""});
    auto layer = std::make_shared<CardDsSystem>(std::vector<platform::ds::SimDsDeviceSpec>{output}, captures);
    layer->setClock(midiClockMilliseconds);
    layer->setManualTimers(false);
    layer->setClockedCursors(pacing == SimPacing::RealClock);
    layer->setCommandTimers(pacing == SimPacing::OnCommand);
    const size_t first = devices.size();
    directSoundFamily(layer)->enumerate(context, devices);
    spec.name = "DS " + output.info.description;
    for (size_t i = first; i < devices.size(); ++i)
        layer->card = std::make_unique<SimAudioDevice>(spec, *devices[i], *layer);
}

void enumerateWave(SimAudioDeviceSpec spec, SimPacing pacing, const EnumerationContext& context,
                   DeviceList& devices) {
    const platform::wave::SimWaveDeviceSpec output{withoutPrefix(spec.name, "MME "), spec.rates,
                                                   spec.outputs};
    std::vector<platform::wave::SimWaveDeviceSpec> inputs;
    for (const std::string& name : spec.captureDevices)
        inputs.push_back({withoutPrefix(name, "MME "), spec.rates, spec.captureChannels});
    auto layer =
        std::make_shared<CardWaveSystem>(std::vector<platform::wave::SimWaveDeviceSpec>{output}, inputs);
    layer->setClock(midiClockMilliseconds);
    layer->setCountedPosition(true);
    layer->setRealClockPacing(pacing == SimPacing::RealClock);
    const size_t first = devices.size();
    mmeFamily(layer)->enumerate(context, devices);
    spec.name = "MME " + output.name;
    for (size_t i = first; i < devices.size(); ++i)
        layer->card = std::make_unique<SimAudioDevice>(spec, *devices[i], *layer);
}

class SimAudioFamily : public BackendFamily {
public:
    void enumerate(const EnumerationContext& context, DeviceList& devices) override {
        const SimPacing pacing = SimAudioSystem::instance().pacing();
        for (const SimAudioDeviceSpec& spec : SimAudioSystem::instance().devices()) {
            if (spec.driverType == DriverTypeDirectSound)
                enumerateDirectSound(spec, pacing, context, devices);
            else
                enumerateWave(spec, pacing, context, devices);
        }
    }
};

} // namespace

std::unique_ptr<BackendFamily> simulatedAudioFamily() {
    return std::make_unique<SimAudioFamily>();
}

SimAudioDevice::SimAudioDevice(SimAudioDeviceSpec spec, BackendDevice& device,
                               platform::ds::SimDsSystem& layer)
    : spec_(std::move(spec)), device_(device), ds_(&layer), pacing_(SimAudioSystem::instance().pacing()) {
    device_.setBlockWatcher(this);
    SimAudioSystem::instance().attach(this);
}

SimAudioDevice::SimAudioDevice(SimAudioDeviceSpec spec, BackendDevice& device,
                               platform::wave::SimWaveSystem& layer)
    : spec_(std::move(spec)), device_(device), wave_(&layer), pacing_(SimAudioSystem::instance().pacing()) {
    device_.setBlockWatcher(this);
    SimAudioSystem::instance().attach(this);
}

// Gone with the device (whose destruction has already stopped it): nothing of the device is touched.
SimAudioDevice::~SimAudioDevice() {
    SimAudioSystem::instance().detach(this);
}

void SimAudioDevice::beforeCallback(AudioIoBlock& block) {
    SimBlockObserver* observer = observer_.load(std::memory_order_acquire);
    if (observer) observer->fillInputs(block, completed_.load(std::memory_order_relaxed));
}

void SimAudioDevice::afterCallback(const AudioIoBlock& block) {
    SimBlockObserver* observer = observer_.load(std::memory_order_acquire);
    if (observer) observer->blockDone(block, completed_.load(std::memory_order_relaxed));
    {
        std::lock_guard<std::mutex> hold(lock_);
        completed_.fetch_add(1, std::memory_order_acq_rel);
    }
    blockDone_.notify_all();
}

// One timer pass after the cursors moved by one step: the capture cursor always, the output cursors once the
// output has begun (until the capture has run past its latency nothing moves, and an output run ahead
// meanwhile would let one pass finish two blocks). No pass crosses more than one block end.
bool SimAudioDevice::stepDirectSound() {
    platform::ds::SimDsBuffer* buffer = ds_->outputBuffer();
    if (!buffer) return false;
    if (platform::ds::SimDsCaptureBuffer* capture = ds_->captureBuffer()) {
        uint32_t at = 0;
        capture->getCurrentPosition(&at, nullptr);
        capture->setCursor(at + stepFrames * 2u * static_cast<uint32_t>(capture->format().channels));
    }
    if (buffer->locks() > 1) {
        uint32_t play = 0;
        uint32_t write = 0;
        buffer->getCurrentPosition(&play, &write);
        const uint32_t step = stepFrames * 2u * static_cast<uint32_t>(buffer->format().channels);
        buffer->setCursors(play + step, write + step);
    }
    return ds_->runTimerPass();
}

// The oldest output buffer finished (and an input buffer filled with silence). The stream thread writes a
// buffer again just after its block: a moment's wait when none is queued yet.
bool SimAudioDevice::stepWave() {
    wave_->completeInput(0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!wave_->completeOutput()) {
        if (!device_.isPrimed() || std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

bool SimAudioDevice::waitForBlock(int64_t target) {
    std::unique_lock<std::mutex> hold(lock_);
    return blockDone_.wait_for(hold, std::chrono::seconds(5),
                               [&] { return completed_.load(std::memory_order_acquire) >= target; });
}

void SimAudioDevice::setUnplugged(bool unplugged) {
    if (ds_) ds_->setUnplugged(unplugged);
}

int SimAudioDevice::runBlocks(int n) {
    if (n <= 0 || !device_.isPrimed() || pacing_ != SimPacing::OnCommand) return 0;
    const int64_t before = completed_.load(std::memory_order_acquire);
    const int64_t target = before + n;
    if (ds_) {
        // A pass where the cursors stand: a new stream's first block comes at once; otherwise nothing moves.
        ds_->runTimerPass();
        // Enough steps for n of the longest blocks and the longest input latency, with room to spare.
        for (int64_t steps = 0; completed_.load(std::memory_order_acquire) < target && steps < (n + 2) * 600;
             ++steps)
            if (!device_.isPrimed() || !stepDirectSound()) break;
    } else {
        while (completed_.load(std::memory_order_acquire) < target && device_.isPrimed()) {
            const int64_t next = completed_.load(std::memory_order_acquire) + 1;
            if (!stepWave() || !waitForBlock(next)) break;
        }
    }
    return static_cast<int>(completed_.load(std::memory_order_acquire) - before);
}
