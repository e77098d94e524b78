#pragma once
// The audio stream: everything between a device block and the client's process call, and the base of every
// audio engine. For each device block it decides whether the block can be processed at all (running, lock
// free, not suspended, not overloaded); converts the device's buffers to the engine rate the client accepts
// and back, with the rational kernels of the rate converter or a 4-point cubic interpolator; optionally
// re-cuts the device's blocks into blocks of a fixed size for the client, with their MIDI events; clips the
// outputs; and measures the processing load.
//
// Rates. setDeviceSampleRate negotiates: the device rate itself when the client accepts it; else the first
// small integer ratio of the device rate that the client accepts (rational conversion, engine = device x up /
// down); else 48000 <-> 44100 with the cubic interpolator; else the stream stays stopped and silent. Rational
// conversion converts a multiple m of both up and down device frames per block and keeps the remainder in two
// holding buffers, inputHeldFrames() + outputHeldFrames() staying up x down; the stream's input runs that
// many device frames late.
//
// Block mode. With setBlockMode(true, B, multiples) the client gets blocks of B frames (or of a multiple of
// B) from 32-block rings; its output is played one block after its input arrived. Device blocks that already
// have the client's size pass straight through until the first one that does not.
//
// Threads and locks. The device thread runs process() and everything it calls: the conversions, the client's
// process, the MIDI reading of the engine and nextMidiEvent. Configuration (setDeviceSampleRate,
// setResamplingEnabled, setBlockMode, suspend, setClient, the destructor) runs on the GUI thread under the
// stream lock, where every buffer is made; the device thread never waits for it: while a configuration call
// holds or wants the lock, or the stream is stopped or suspended, process() answers the block with silence.
// setClipping, setOverloadProtection and the running and suspend reads are plain atomic stores and loads.
// onShortMessage and onSysex run on the MIDI input thread. process() allocates nothing and makes no system
// call but reading the clock.
//
// The engine fills the pure operations (MIDI ring reading, transport, ports, device, routing). Owns its
// buffers and converters; the client is not owned. Destroy the stream only once no device calls process.

#include "ab/src/MidiEvent.h"
#include "ab/src/TimeInfo.h"
#include "dsp/src/RateConverter.h"
#include "gp/src/Common/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>

class AudioClientBase;

class AudioStream {
public:
    static constexpr int kMaxChannels = 32;
    static constexpr int kRingBlocks = 32;
    static constexpr int kCubicStateFloats = 6;

    // Rates 44100, running, no resampling, no block mode. Throws std::bad_alloc when the converters or the
    // lock cannot be had.
    explicit AudioStream(AudioClientBase* client);
    virtual ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Two words kept for whoever sets them; the layer never reads them.
    virtual void setUserWord2(uint32_t word) { userWord2_ = word; }
    virtual void setUserWord1(uint32_t word) { userWord1_ = word; }
    virtual int deviceSampleRate() const { return deviceRate_.load(std::memory_order_relaxed); }
    // 0 while no engine rate fits the device rate.
    virtual int engineSampleRate() const { return engineRate_.load(std::memory_order_relaxed); }
    virtual bool isChannelMuted(bool output, int channel) const = 0;
    // Makes the buffers again; a stream stopped only because the rates differed without resampling runs
    // again.
    virtual void setResamplingEnabled(bool on);
    virtual bool isResamplingEnabled() const { return resamplingEnabled_; }
    // Nothing when all three equal the current settings; a blockFrames below 1 with on is refused. Makes the
    // buffers again (block mode starts in pass-through).
    virtual void setBlockMode(bool on, int blockFrames, bool allowMultiples);
    // Counted: every suspend(true) needs its suspend(false); a suspend(false) at count 0 does nothing.
    virtual void suspend(bool on);
    // The client's way to read the MIDI events of its block: ask with offset 0, then with every nextOffset
    // returned, until nextOffset is -1; true when an event at frameOffset was copied to event. kind 0 any,
    // 1 short messages only. In block mode the events come re-timed from the stream's own event buffer,
    // otherwise straight from the engine's ring reading.
    virtual bool nextMidiEvent(int frameOffset, MidiEvent* event, int kind, int* nextOffset);
    // Back to the first event of the current client block.
    virtual void rewindMidiEvents();
    virtual void setClipping(bool on) { clipping_.store(on, std::memory_order_relaxed); }
    virtual void setOverloadProtection(bool on, int percent);
    virtual bool isRunning() const;

    // The engine's part.
    // The next short message of the current device block from the MIDI ring (see MidiRingReader).
    virtual bool readMidiEvent(int frameOffset, MidiEvent* event, int kind, int* nextOffset) = 0;
    virtual void rewindMidiRing() = 0;
    virtual void getTimeInfo(TimeInfo* info) = 0;
    virtual const int* inputPortList() const = 0;
    virtual const int* outputPortList() const = 0;
    virtual bool open(void* window) = 0;
    virtual void close() = 0;
    virtual void sendMidi(const MidiEvent* event) = 0;
    virtual void setChannelMuted(bool output, int channel, bool muted) = 0;

    // Device frames as engine frames: the same number at equal rates, x up / down (truncated) for rational
    // conversion, x the current block's exact ratio (truncated) for the cubic one.
    virtual int toEngineFrames(int deviceFrames) const;
    // One device block (device thread): frames samples in each of inCount input and outCount output buffers
    // (at most 32 each are used; a null buffer is silence in and skipped out). The outputs are always
    // written.
    virtual void process(float* const* in, float* const* out, int inCount, int outCount, int frames);
    // Passed on to the client while the stream is not suspended (MIDI input thread).
    virtual void onShortMessage(const MidiEvent* event);
    virtual void onSysex(const MidiEvent* event);
    // The rate negotiation above; the client is told the engine rate (sampleRateChanged) when one fits.
    virtual void setDeviceSampleRate(int rate);
    // Whether setDeviceSampleRate(rate) would find an engine rate, changing nothing.
    virtual bool isDeviceSampleRateUsable(int rate) const;
    virtual AudioClientBase* client() const { return client_.load(std::memory_order_acquire); }

    // Not in the device path: the client to call from now on (null: every block is silent).
    void setClient(AudioClientBase* client);
    // The engine rate of the first small ratio of deviceRate that the client accepts, with its factors
    // (engine = device x up / down); 0 when none fits. The candidates in order: 1/1, 1/2, 2/3, 3/4, 1/3, 1/4,
    // 1/1, 2/1, 3/2, 4/3, 3/1, 4/1.
    int findRateRatio(float deviceRate, int* up, int* down) const;

    // The smoothed processing load in percent of the block's time (x 1.1).
    float load() const { return load_.load(std::memory_order_relaxed); }
    // Device frames of the longest block the conversion takes (one second at the lower of the two rates);
    // longer blocks are silent.
    int maxConvertedFrames() const { return maxBlockFrames_; }
    // State of the rational conversion, for the device thread or while no block runs.
    int inputHeldFrames() const { return inputHeld_; }
    int outputHeldFrames() const { return outputHeld_; }
    bool isRational() const { return rational_; }
    int upFactor() const { return up_; }
    int downFactor() const { return down_; }

private:
    class ConfigLock;

    // Zeroed buffer memory from calloc: large blocks come as untouched zero pages, so the channels that a
    // device never uses cost no memory.
    struct FreeFloats {
        void operator()(float* p) const;
    };
    using ZeroedFloats = std::unique_ptr<float[], FreeFloats>;
    // Throws std::bad_alloc when the memory cannot be had.
    static ZeroedFloats zeroedFloats(size_t count);

    // Frees and makes every buffer for the current configuration (under the lock). False when the stream
    // cannot run as configured (no engine rate, or different rates without resampling); it is stopped then.
    bool allocateBuffers();
    void releaseBuffers();
    void processLocked(float* const* in, float* const* out, int inCount, int outCount, int frames);
    // Rates differ: false when the block cannot be converted (its outputs are left to the caller).
    bool convertBlock(float* const* in, float* const* out, int inCount, int outCount, int frames);
    void convertInputs(float* const* in, int inCount, int frames, int m, int e);
    void convertOutputs(float* const* out, int outCount, int frames, int m, int e);
    // The client's process, or the re-blocking in block mode.
    void deliver(float* const* in, float* const* out, int inCount, int outCount, int frames);
    void reblock(float* const* in, float* const* out, int inCount, int outCount, int frames);
    void bufferBlockEvents(int offset, int frames);
    void retimeEvents(int clientFrames);
    void updateLoad(int32_t ticks, int frames);
    static void silence(float* const* out, int outCount, int frames);

    std::atomic<AudioClientBase*> client_;
    std::atomic<int32_t> engineRate_{44100};
    std::atomic<int32_t> deviceRate_{44100};
    std::atomic<bool> running_{true};
    uint32_t userWord1_ = 0;
    uint32_t userWord2_ = 0;
    std::atomic<bool> clipping_{false};
    bool resamplingEnabled_ = false;

    // Conversion: work and holding buffers of one second at the engine rate, one each a channel.
    float* engineInputs_[kMaxChannels] = {};
    float* engineOutputs_[kMaxChannels] = {};
    float* inputHolding_[kMaxChannels] = {};
    float* outputHolding_[kMaxChannels] = {};
    ZeroedFloats conversionStorage_;
    int32_t bufferLength_ = 0; // engine frames of each work buffer; 0 at equal rates
    int32_t maxBlockFrames_ = 0;
    bool rational_ = false;
    int32_t up_ = 1;
    int32_t down_ = 1;
    int32_t lcm_ = 1;
    double nominalRatio_ = 1.0;
    double blockRatio_ = 1.0;
    double blockInverseRatio_ = 1.0;
    float cubicInputState_[kMaxChannels][kCubicStateFloats] = {};
    float cubicOutputState_[kMaxChannels][kCubicStateFloats] = {};
    int32_t outputHeld_ = 0;
    int32_t outputHeldOffset_ = 0;
    int32_t inputHeld_ = 1;
    int32_t inputHeldOffset_ = 0;
    RateConverter inputConverter_;
    RateConverter outputConverter_;

    // Block mode.
    bool blockMode_ = false;
    bool allowMultiples_ = false;
    int32_t blockFrames_ = 0;
    float* blockInputRing_[kMaxChannels] = {};
    float* blockOutputRing_[kMaxChannels] = {};
    float* blockInputPointers_[kMaxChannels] = {};
    float* blockOutputPointers_[kMaxChannels] = {};
    ZeroedFloats ringStorage_;
    std::unique_ptr<MidiEvent[]> events_;
    int32_t eventCapacity_ = 0;
    int32_t eventWrite_ = 0;
    int32_t eventRead_ = 0;
    int32_t eventBlockStart_ = 0;
    TimeInfo timeInfo_;
    bool passThrough_ = true;
    int32_t outputPosition_ = 0;
    int32_t inputPosition_ = 0;

    // Load and overload.
    std::atomic<float> load_{0.0f};
    float loadScale_;
    int32_t overloadCount_ = 0;
    std::atomic<bool> overloadProtection_{false};
    std::atomic<int32_t> overloadPercent_{0};
    int32_t backoff_ = 0;

    std::atomic<int32_t> suspendCount_{0};
    CriticalSection lock_;
    std::atomic<int32_t> lockDepth_{0};
};
