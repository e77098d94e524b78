#pragma once
// The looping-buffer sound system the DirectSound back-end is written against: exactly the calls it makes of
// DirectSound, DirectSound capture and the multimedia timer, and no more. Two implementations stand behind
// it: the ALSA one (AlsaDirectSound.h), where a software looping buffer feeds an ALSA PCM, and the simulated
// one (SimDirectSound.h), whose cursors a test moves.
//
// Buffers hold interleaved signed 16-bit frames. Cursors and offsets are byte positions inside the looping
// buffer. A lock hands out one or two regions (two when the range wraps past the end); unlock commits them.
//
// Threads. The control thread creates devices and buffers, plays, stops and releases them and starts and
// kills timers. A timer's procedure runs on the timer's own thread, where it reads cursors and locks and
// unlocks buffer regions; those calls allocate nothing and take no lock that a control-thread call holds for
// longer than a few bookkeeping instructions. timeKillEvent returns only when no pass of that timer runs any
// more, so its owner may release what the passes use.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ds {

// Results: 0 is success; the rest name the failure (the back-end prints their texts). A buffer that answers
// DsErrNoDriver has lost its device for good (unplugged): nothing it does will play again.
enum DsResult : int32_t {
    DsOk = 0,
    DsErrGeneric = 1,
    DsErrBadFormat,
    DsErrNoDriver,
    DsErrInvalidParam,
    DsErrInvalidCall,
    DsErrOutOfMemory,
    DsErrAllocated,
    DsErrBufferLost,
    DsErrUnsupported,
};

struct DsCaps {
    bool secondaryStereo = false; // 2-channel buffers
    bool secondary16Bit = false;  // 16-bit buffers
    bool emulated = false;        // no driver of its own: mixed by software
    int maxHw3DStreamingBuffers = 0;
};

struct DsFormat {
    int channels = 2;
    int rate = 44100;
    bool extensible = false;  // the multichannel format with a speaker mask
    uint32_t channelMask = 0; // front left 0x1, front right 0x2, back left 0x10, back right 0x20
};

struct DsRegions {
    uint8_t* first = nullptr;
    uint32_t firstBytes = 0;
    uint8_t* second = nullptr;
    uint32_t secondBytes = 0;
};

// A looping output buffer (the secondary buffer).
class DsBuffer {
public:
    virtual ~DsBuffer() = default;
    virtual uint32_t bytes() const = 0;
    virtual DsFormat format() const = 0;
    // The play cursor (what is heard now) and the write cursor (the first byte that may still change).
    virtual DsResult getCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual DsResult lock(uint32_t offset, uint32_t bytes, DsRegions& regions) = 0;
    virtual DsResult unlock(const DsRegions& regions) = 0;
    // Plays the buffer over and over from the play cursor.
    virtual DsResult play() = 0;
    virtual DsResult stop() = 0;
};

// A looping capture buffer.
class DsCaptureBuffer {
public:
    virtual ~DsCaptureBuffer() = default;
    virtual uint32_t bytes() const = 0;
    // The capture cursor (where the hardware writes) and the read cursor (everything before it is readable).
    virtual DsResult getCurrentPosition(uint32_t* capture, uint32_t* read) = 0;
    virtual DsResult lock(uint32_t offset, uint32_t bytes, DsRegions& regions) = 0;
    virtual DsResult unlock(const DsRegions& regions) = 0;
    virtual DsResult start() = 0; // looping
    virtual DsResult stop() = 0;
};

// An output device (the DirectSound object).
class DsDevice {
public:
    virtual ~DsDevice() = default;
    virtual DsResult setCooperativeLevel(void* window) = 0;
    virtual DsResult getCaps(DsCaps& caps) = 0;
    virtual DsResult compact() = 0;
    // Creates the primary buffer, sets its format and releases it again.
    virtual DsResult setPrimaryFormat(const DsFormat& format) = 0;
    virtual DsResult createBuffer(const DsFormat& format, uint32_t bytes, std::unique_ptr<DsBuffer>& out) = 0;
};

// A capture device (the DirectSound capture object).
class DsCaptureDevice {
public:
    virtual ~DsCaptureDevice() = default;
    virtual DsResult getCaps(int& channels) = 0;
    virtual DsResult createBuffer(const DsFormat& format, uint32_t bytes,
                                  std::unique_ptr<DsCaptureBuffer>& out) = 0;
};

struct DsDeviceInfo {
    std::string id;          // what create takes
    std::string description; // shown after "DS "
    std::string module;      // the driver's file name; empty where there is none
};

using DsTimerProc = void (*)(void* user);

class DsSystem {
public:
    virtual ~DsSystem() = default;
    // Output devices, the system's default first; capture devices likewise.
    virtual std::vector<DsDeviceInfo> outputDevices() = 0;
    virtual std::vector<DsDeviceInfo> captureDevices() = 0;
    virtual DsResult create(const std::string& id, std::unique_ptr<DsDevice>& out) = 0;
    virtual DsResult createCapture(const std::string& id, std::unique_ptr<DsCaptureDevice>& out) = 0;
    // A periodic timer calling proc(user) every periodMs on a thread of its own; 0 when none was made.
    virtual uint32_t timeSetEvent(uint32_t periodMs, DsTimerProc proc, void* user) = 0;
    // Stops the timer; returns once no pass of it runs.
    virtual void timeKillEvent(uint32_t id) = 0;
    virtual void sleepMilliseconds(uint32_t ms) = 0;
    // The millisecond clock MIDI input is stamped with.
    virtual uint32_t timeGetTime() = 0;
};

} // namespace platform::ds
