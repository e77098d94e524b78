// The audio engine's life, its device and MIDI callbacks, routing and MIDI. The typed property access is in
// AudioEngineDevices.cpp, the settings in AudioEngineSettings.cpp.

#include "ab/src/AudioEngine.h"

#include "ab/src/AudioClient.h"
#include "ab/src/AudioIoBlock.h"
#include "ab/src/DeviceFunctions.h"
#include "ab/src/MidiEvent.h"

#include <cstring>

namespace {

// Goes up with each construction and is not lowered by destruction. The engine that draws number 0
// is the one that takes a MIDI device in open.
std::atomic<int> constructedEngines{0};
// The engines that are open: while none is, both callbacks do nothing.
std::atomic<int> openEngines{0};

// Also used for port numbers, since the port tables have the same size; the unrouted mark -1 fails
// the test.
bool validChannel(int channel) {
    return channel >= 0 && channel < AudioEngine::kMaxChannels;
}

} // namespace

// fetch_add returns the count before the addition, so the first engine gets number 0. The tables
// are atomic because control calls write them while the device thread reads them; relaxed order is
// enough, as each entry stands for itself.
AudioEngine::AudioEngine(AudioClient* client)
    : AudioStream(client), owner_(client), instanceNumber_(constructedEngines.fetch_add(1)) {
    for (int n = 0; n < kMaxChannels; ++n) {
        inputChannelPorts_[n].store(-1, std::memory_order_relaxed);
        outputChannelPorts_[n].store(-1, std::memory_order_relaxed);
        midiInputPortEnabled_[n].store(0, std::memory_order_relaxed);
        midiOutputPortEnabled_[n].store(0, std::memory_order_relaxed);
        outputMuted_[n].store(0, std::memory_order_relaxed);
        inputMuted_[n].store(0, std::memory_order_relaxed);
    }
}

// Closing comes first so that the devices are released while the engine still stands. The owner
// then drops its pointers, unless detachClient has already cut the link.
AudioEngine::~AudioEngine() {
    if (open_) close();
    if (owner_) owner_->forgetEngine();
}

void AudioEngine::detachClient() {
    setClient(nullptr);
    owner_ = nullptr;
}

int AudioEngine::enginesConstructed() {
    return constructedEngines.load();
}

void AudioEngine::restartNumbering() {
    constructedEngines.store(0);
}

bool AudioEngine::anyEngineOpen() {
    return openEngines.load(std::memory_order_acquire) > 0;
}

// Leaves the mute flags alone; open clears those itself.
void AudioEngine::resetRouting() {
    for (int n = 0; n < kMaxChannels; ++n) {
        inputChannelPorts_[n].store(-1, std::memory_order_relaxed);
        outputChannelPorts_[n].store(-1, std::memory_order_relaxed);
        midiInputPortEnabled_[n].store(0, std::memory_order_relaxed);
        midiOutputPortEnabled_[n].store(0, std::memory_order_relaxed);
    }
}

bool AudioEngine::open(void* window) {
    // A second engine finds the manager there already.
    abCreateDeviceManager(0x10001, window);
    abSetMidiInputCallback(engineMidiInputCallback);
    getAudioDeviceList(audioDevices_);
    getMidiDeviceList(midiDevices_);
    currentAudioDevice_ = noDevice;
    resetRouting();
    for (int n = 0; n < kMaxChannels; ++n) {
        outputMuted_[n].store(0, std::memory_order_relaxed);
        inputMuted_[n].store(0, std::memory_order_relaxed);
    }
    currentMidiDevice_ = noDevice;
    // Only the engine numbered 0 takes the first MIDI device. Its callback is set before the
    // device is primed, so no block arrives without a receiver.
    if (!midiDevices_.empty() && instanceNumber_ == 0) {
        currentMidiDevice_ = midiDevices_.front();
        abAcquire(currentMidiDevice_, true);
        abSetDeviceCallback(currentMidiDevice_, engineDeviceCallback, this, this);
        abPrime(currentMidiDevice_, true);
    }
    // Opening again must not count this engine twice, or the count would never return to zero and
    // the device manager would outlive the last close.
    if (!open_) {
        open_ = true;
        openEngines.fetch_add(1, std::memory_order_acq_rel);
    }
    return true;
}

void AudioEngine::close() {
    // Each device is stopped before it is released. This also runs for an engine that is not open,
    // which then leaves the count untouched.
    for (DeviceHandle device : {currentAudioDevice_, currentMidiDevice_}) {
        if (device == noDevice) continue;
        abPrime(device, false);
        abAcquire(device, false);
    }
    currentAudioDevice_ = noDevice;
    currentMidiDevice_ = noDevice;
    if (!open_) return;
    // Cleared so that a second close returns above and cannot lower the count again. fetch_sub
    // returns the count before the subtraction, so 1 means this was the last open engine.
    open_ = false;
    // The manager stays while another engine of the process is open.
    if (openEngines.fetch_sub(1, std::memory_order_acq_rel) == 1) abDestroyDeviceManager();
}

bool AudioEngine::isChannelMuted(bool output, int channel) const {
    if (!validChannel(channel)) return false;
    return (output ? outputMuted_ : inputMuted_)[channel].load(std::memory_order_relaxed) != 0;
}

void AudioEngine::setChannelMuted(bool output, int channel, bool muted) {
    // Mutes can be changed only once an audio device has been made current; before that the call
    // is ignored.
    if (currentAudioDevice_ == noDevice || !validChannel(channel)) return;
    (output ? outputMuted_ : inputMuted_)[channel].store(muted ? 1 : 0, std::memory_order_relaxed);
}

bool AudioEngine::isRunning() const {
    return currentAudioDevice_ != noDevice && abIsAcquired(currentAudioDevice_) == 1 &&
           abIsPrimed(currentAudioDevice_) == 1 && AudioStream::isRunning();
}

int AudioEngine::channelPort(bool output, int channel) const {
    if (!validChannel(channel)) return -1;
    return (output ? outputChannelPorts_ : inputChannelPorts_)[channel].load(std::memory_order_relaxed);
}

// A refusal leaves the current device as it was. A successful release also makes the device
// current, so isRunning has to ask whether it is still acquired.
bool AudioEngine::acquireDevice(DeviceHandle device, bool on) {
    if (abAcquire(device, on) != AbOk) return false;
    if (on) abSetDeviceCallback(device, engineDeviceCallback, this, this);
    currentAudioDevice_ = device;
    return true;
}

// Converts the latency to frames: 10 ms at 48000 Hz gives 480, and a latency of 0 falls back to
// the buffer size. The result and the zeroed frame counter are stored before the device starts, so
// its first block already uses them.
bool AudioEngine::primeDevice(DeviceHandle device, bool on) {
    const int rate = getSampleRate(currentAudioDevice_);
    const int latencyMs = getLatency(currentAudioDevice_);
    const int latency =
        latencyMs != 0 ? static_cast<int>(rate * 0.001 * latencyMs) : getBufferSize(currentAudioDevice_);
    pendingLatencyFrames_.store(latency, std::memory_order_release);
    frameCounter_.store(0, std::memory_order_relaxed);
    return abPrime(device, on) == AbOk;
}

// The device thread reads the conversion's ratio when it places the MIDI clock of a block, before the stream
// takes its lock; so a streaming device stops while the stream negotiates (setting the device's rate reopens
// it anyway) and starts again afterwards.
int AudioEngine::setSampleRate(DeviceHandle device, int rate) {
    // Holds the devices stopped here, so that only those are restarted. If both handles name one
    // device, the second look finds it already stopped and does not list it twice.
    std::vector<DeviceHandle> paused;
    for (DeviceHandle streaming : {currentAudioDevice_, device})
        if (streaming != noDevice && abIsPrimed(streaming) == 1 && abPrime(streaming, false) == AbOk)
            paused.push_back(streaming);
    writeInt("SampleRate", device, rate);
    // A device may keep a rate of its own (a JACK server runs at the rate it was started with): the stream
    // is negotiated for the rate the device really runs at.
    int32_t running = 0;
    // If 44100 is asked for but the device reports 48000, then the stream, the MIDI clock and the
    // returned value all use 48000.
    if (readInt("SampleRate", device, &running) == AbOk && running > 0) rate = running;
    setDeviceSampleRate(rate);
    // Left for the device thread to pick up in applyClockSettings, because the clock is used
    // there.
    pendingClockRate_.store(rate, std::memory_order_release);
    for (DeviceHandle streaming : paused)
        abPrime(streaming, true);
    return rate;
}

// Only the first count channels are rewritten; later ones keep their ports and still count as
// users below. A port is switched on when at least one channel uses it: with four ports and only
// {2, 3} routed, ports 0 and 1 are switched off.
void AudioEngine::setChannelPorts(DeviceHandle device, const int* ports, int count, bool output) {
    std::atomic<int32_t>* table = output ? outputChannelPorts_ : inputChannelPorts_;
    for (int n = 0; n < count && n < kMaxChannels; ++n)
        table[n].store(ports[n], std::memory_order_relaxed);
    const int available = portCount(device, output);
    for (int p = 0; p < available; ++p) {
        bool used = false;
        for (int n = 0; n < kMaxChannels && !used; ++n)
            used = table[n].load(std::memory_order_relaxed) == p;
        setEnableAudioPort(device, p, output, used);
        setActiveAudioPort(device, p, output, used);
    }
}

// The status returned is that of the last port set. Flags past kMaxChannels are ignored.
AbStatus AudioEngine::setMidiPorts(DeviceHandle device, const int* flags, int count, bool output) {
    if (count <= 0) return AbOk;
    AbStatus status = AbOk;
    for (int i = 0; i < count && i < kMaxChannels; ++i) {
        const bool on = flags[i] != 0;
        (output ? midiOutputPortEnabled_ : midiInputPortEnabled_)[i].store(on ? 1 : 0,
                                                                           std::memory_order_relaxed);
        status = setPortDescription(device, i, output, on, on);
    }
    return status;
}

// Events for a port that is out of range or not enabled are dropped silently.
void AudioEngine::sendMidi(const MidiEvent* event) {
    if (!event || !validChannel(event->port)) return;
    if (!midiOutputPortEnabled_[event->port].load(std::memory_order_relaxed)) return;
    MidiEventRecord record;
    record.length = 3;
    record.port = event->port;
    record.data.pointer = nullptr;
    for (int i = 0; i < 3; ++i)
        record.data.bytes[i] = event->data.bytes[i];
    abSendMidi(&record);
}

// Device thread.

bool AudioEngine::readMidiEvent(int frameOffset, MidiEvent* event, int kind, int* nextOffset) {
    return ringReader_.read(*this, frameOffset, event, kind, nextOffset);
}

void AudioEngine::rewindMidiRing() {
    ringReader_.rewind();
}

void AudioEngine::getTimeInfo(TimeInfo* info) {
    *info = *MidiClockReceiver::getTimeInfo();
    // The clock counts at the device rate, but the client processes at the engine rate, so that is
    // the one reported.
    info->sampleRate = engineSampleRate();
}

// Each exchange takes the pending value and leaves the mark for nothing pending in one step, so a
// value is applied once. The marks differ because 0 is a valid latency but not a valid rate.
void AudioEngine::applyClockSettings() {
    const int32_t rate = pendingClockRate_.exchange(0, std::memory_order_acq_rel);
    if (rate != 0) MidiClockReceiver::setSampleRate(rate);
    const int32_t latency = pendingLatencyFrames_.exchange(-1, std::memory_order_acq_rel);
    if (latency >= 0) setLatencyFrames(latency);
}

// With no engine to fill them, the output buffers are silenced. Otherwise new clock settings come
// first, then the block's MIDI clock messages, then the audio, so process sees the transport
// already up to date.
void AudioEngine::deviceCallback(AudioIoBlock* block, void* data) {
    if (!block) return;
    if (!anyEngineOpen() || !data) {
        for (int32_t i = 0; i < block->output.count; ++i)
            if (block->output.buffers && block->output.buffers[i])
                std::memset(block->output.buffers[i], 0, sizeof(float) * static_cast<size_t>(block->frames));
        return;
    }
    auto* engine = static_cast<AudioEngine*>(data);
    const int frames = block->frames;
    engine->applyClockSettings();
    engine->ringReader_.beginBlock(block->ring, frames);
    engine->dispatchMidiClock(frames);
    engine->routeBlock(block->input.ports, block->output.ports, block->input.buffers, block->output.buffers,
                       block->input.count, block->output.count, frames);
    // Advanced only after the block, so that during it the counter names the block's first frame.
    engine->frameCounter_.fetch_add(frames, std::memory_order_relaxed);
}

void AudioEngine::dispatchMidiClock(int frames) {
    if (!ringReader_.ring()) return;
    const int frameCounter = frameCounter_.load(std::memory_order_relaxed);
    // The counter wraps after some hours; so do the frame times built on it.
    const auto at = [frameCounter](int offset) {
        // Added as unsigned because signed overflow is undefined: 2147483647 plus 1 becomes
        // -2147483648.
        return static_cast<int>(static_cast<uint32_t>(frameCounter) + static_cast<uint32_t>(offset));
    };
    beginBlock(frameCounter, frames);
    MidiEvent event;
    int offset = 0;
    for (;;) {
        int next = -1;
        // A failed read with a next offset means looking again from there; without one the block
        // is finished. After an event the offset stays the same, so several events at one frame
        // are all handled.
        if (!readMidiEvent(offset, &event, MidiEventShort, &next)) {
            if (next < 0) break;
            offset = next;
            continue;
        }
        const uint8_t* bytes = event.data.bytes;
        switch (bytes[0]) {
        case 0xF2:
            // The position comes as two 7-bit parts, low part first, in units of six clocks: bytes
            // 16 and 1 give (16 + 128) * 6 = 864 clocks.
            setSongPosition(frameCounter, (bytes[1] + 128 * bytes[2]) * 6);
            break;
        case 0xF8:
            clock(at(offset), ringReader_.blockFrames(), offset, event.timeMs);
            break;
        case 0xFA:
            start(at(offset));
            break;
        case 0xFB:
            continuePlay();
            break;
        case 0xFC:
            stop();
            break;
        default:
            break;
        }
    }
    // The client reads the same events.
    ringReader_.rewind();
}

// Mutes are kept by channel but buffers arrive by port, so the first loop turns muted channels
// into muted ports. If two channels share a port, muting one silences the port for both. The
// remaining buffers are then packed without gaps for the stream.
void AudioEngine::routeBlock(const int* inPorts, const int* outPorts, float* const* in, float* const* out,
                             int inCount, int outCount, int frames) {
    bool mutedOutputPort[kMaxChannels] = {};
    bool mutedInputPort[kMaxChannels] = {};
    for (int n = 0; n < kMaxChannels; ++n) {
        const int outPort = outputChannelPorts_[n].load(std::memory_order_relaxed);
        if (validChannel(outPort) && outputMuted_[n].load(std::memory_order_relaxed))
            mutedOutputPort[outPort] = true;
        const int inPort = inputChannelPorts_[n].load(std::memory_order_relaxed);
        if (validChannel(inPort) && inputMuted_[n].load(std::memory_order_relaxed))
            mutedInputPort[inPort] = true;
    }
    int inputs = 0;
    for (int i = 0; i < inCount && inputs < kMaxChannels; ++i) {
        // Without a port list, a buffer's index serves as its port number.
        const int port = inPorts ? inPorts[i] : i;
        if (validChannel(port) && mutedInputPort[port]) continue;
        inputList_[inputs] = in[i];
        // Written at the same index as the buffer, so that entry k of both lists describes the
        // same input.
        inputPorts_[inputs++] = port;
    }
    int outputs = 0;
    for (int i = 0; i < outCount; ++i) {
        const int port = outPorts ? outPorts[i] : i;
        if (validChannel(port) && mutedOutputPort[port]) {
            // A muted input can simply be left out, but a muted output is still played by the
            // device and must be zeroed.
            if (out[i]) std::memset(out[i], 0, sizeof(float) * static_cast<size_t>(frames));
            continue;
        }
        if (outputs == kMaxChannels) {
            // Beyond what the stream takes: silence rather than whatever the device left there.
            if (out[i]) std::memset(out[i], 0, sizeof(float) * static_cast<size_t>(frames));
            continue;
        }
        outputList_[outputs] = out[i];
        outputPorts_[outputs++] = port;
    }
    process(inputList_, outputList_, inputs, outputs, frames);
}

void AudioEngine::midiInputCallback(const MidiEventRecord* record, void* data) {
    if (!record || !data || !anyEngineOpen()) return;
    auto* engine = static_cast<AudioEngine*>(data);
    MidiEvent event;
    // Longer records carry their data by pointer and are passed on as sysex without a copy made
    // here; shorter ones have their three bytes copied into the event.
    if (record->length > 4) {
        event.length = record->length;
        event.data.pointer = record->data.pointer;
        event.kind = MidiEventSysex;
        engine->onSysex(&event);
        return;
    }
    if (record->data.bytes[0] == 0xFE) return; // active sensing
    event.data.pointer = nullptr;
    for (int i = 0; i < 3; ++i)
        event.data.bytes[i] = record->data.bytes[i];
    event.port = record->port;
    event.kind = MidiEventShort;
    engine->onShortMessage(&event);
}

// Adapts the device layer's callback signature to the static method; the other two arguments are
// not used.
void engineDeviceCallback(AudioIoBlock* block, int, void* engine, void*) {
    AudioEngine::deviceCallback(block, engine);
}

void engineMidiInputCallback(const MidiEventRecord* record, int, void* engine, void*) {
    AudioEngine::midiInputCallback(record, engine);
}
