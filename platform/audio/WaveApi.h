#pragma once
// The double-buffered wave device system the MME back-end is written against: exactly the calls it makes of
// waveOut, waveIn and the events its stream thread waits on. The ALSA implementation (AlsaWave.h) plays one
// buffer a period of an ALSA PCM; the simulated one (SimWave.h) completes buffers when the test says so.
//
// Samples are interleaved signed 16-bit PCM. A header is the caller's: it stays queued from write (or
// addBuffer) until the device marks it done; reset marks every queued header done at once.
//
// Threads. The control thread opens, prepares, writes the first buffers, pauses, restarts, resets and
// closes; the stream thread waits on the signals and writes or adds buffers again. Done flags are atomics
// set by whichever thread serviced the device and read by the stream thread. Close only after the stream
// thread has ended.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::wave {

enum WaveResult : int32_t {
    WaveOk = 0,
    WaveErrGeneric = 1,
    WaveErrBadDevice = 2,
    WaveErrAllocated = 4,
    WaveErrNoMemory = 7,
    WaveErrBadFormat = 32,
    WaveErrStillPlaying = 33,
    WaveErrUnprepared = 34,
};

struct WaveFormat {
    int channels = 2;
    int rate = 44100;
};

struct WaveHeader {
    int16_t* data = nullptr;
    uint32_t bytes = 0;
    uint32_t recorded = 0; // input: bytes filled
    bool prepared = false;
    std::atomic<bool> done{false};
};

// OutputFailed: the output device failed for good (unplugged): nothing it is given will play again.
enum class WaveWake { Stop, OutputDone, InputDone, OutputFailed };

class WaveOut;
class WaveIn;

// The stream thread's three events: stop request (manual reset), output done and input done (automatic).
class WaveSignals {
public:
    virtual ~WaveSignals() = default;
    virtual void requestStop() = 0;
    // Waits for any of them, the stop request first; output and input are those of the open devices. An
    // input that fails for good is no longer waited on.
    virtual WaveWake wait(WaveOut* out, WaveIn* in) = 0;
};

class WaveOut {
public:
    virtual ~WaveOut() = default;
    virtual WaveResult prepare(WaveHeader& header) = 0;
    virtual WaveResult unprepare(WaveHeader& header) = 0;
    virtual WaveResult write(WaveHeader& header) = 0;
    virtual WaveResult pause() = 0;
    virtual WaveResult restart() = 0;
    virtual WaveResult reset() = 0;
    virtual WaveResult close() = 0;
    // Frames played since the device was opened.
    virtual WaveResult getPositionSamples(uint32_t& samples) = 0;
};

class WaveIn {
public:
    virtual ~WaveIn() = default;
    virtual WaveResult prepare(WaveHeader& header) = 0;
    virtual WaveResult unprepare(WaveHeader& header) = 0;
    virtual WaveResult addBuffer(WaveHeader& header) = 0;
    virtual WaveResult start() = 0;
    virtual WaveResult stop() = 0;
    virtual WaveResult reset() = 0;
    virtual WaveResult close() = 0;
};

class WaveSystem {
public:
    virtual ~WaveSystem() = default;
    virtual int outCount() = 0;
    // The product name of an output device; false for an index that names none.
    virtual bool outName(int index, std::string& name) = 0;
    // Whether the device takes the format (nothing is opened for long).
    virtual WaveResult queryOut(int index, const WaveFormat& format) = 0;
    virtual int inCount() = 0;
    virtual bool inName(int index, std::string& name) = 0;
    virtual WaveResult queryIn(int index, const WaveFormat& format) = 0;
    // Opens a device whose buffers are bufferFrames long; its completions wake the signals.
    virtual WaveResult openOut(int index, const WaveFormat& format, uint32_t bufferFrames,
                               WaveSignals& signals, std::unique_ptr<WaveOut>& out) = 0;
    virtual WaveResult openIn(int index, const WaveFormat& format, uint32_t bufferFrames,
                              WaveSignals& signals, std::unique_ptr<WaveIn>& out) = 0;
    virtual std::unique_ptr<WaveSignals> makeSignals() = 0;
    virtual std::string errorText(WaveResult result) = 0;
    virtual uint32_t timeGetTime() = 0;
    virtual void sleepMilliseconds(uint32_t ms) = 0;
};

} // namespace platform::wave
