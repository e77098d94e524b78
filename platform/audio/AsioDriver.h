#pragma once
// The driver interface the ASIO back-end hosts: our own statement of the operations a host calls on a loaded
// driver and of the four callbacks a driver calls back, with the published values of their errors, sample
// types and message selectors. A driver list names the drivers there are and loads one by name. JACK stands
// behind it on this machine (JackAsioDriver.h); a simulated driver (SimAsioDriver.h) stands behind it in
// tests.
//
// Threads. The host calls the driver from the control thread. Between start and stop the driver calls
// bufferSwitch (or bufferSwitchTimeInfo) from its own real-time thread, once a half buffer, alternating the
// halves 0 and 1; the host fills and empties that half and returns quickly without allocating or locking.
// stop returns once no switch runs any more.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::asio {

using AsioError = int32_t;
constexpr AsioError AseOk = 0;
constexpr AsioError AseSuccess = 0x3f4847a0;
constexpr AsioError AseNotPresent = -1000;
constexpr AsioError AseHwMalfunction = -999;
constexpr AsioError AseInvalidParameter = -998;
constexpr AsioError AseInvalidMode = -997;
constexpr AsioError AseSpNotAdvancing = -996;
constexpr AsioError AseNoClock = -995;
constexpr AsioError AseNoMemory = -994;

enum AsioSampleType : int32_t {
    AsioInt16MSB = 0,
    AsioInt24MSB = 1,
    AsioInt32MSB = 2,
    AsioFloat32MSB = 3,
    AsioFloat64MSB = 4,
    AsioInt32MSB16 = 8,
    AsioInt32MSB18 = 9,
    AsioInt32MSB20 = 10,
    AsioInt32MSB24 = 11,
    AsioInt16LSB = 16,
    AsioInt24LSB = 17,
    AsioInt32LSB = 18,
    AsioFloat32LSB = 19,
    AsioFloat64LSB = 20,
    AsioInt32LSB16 = 24,
    AsioInt32LSB18 = 25,
    AsioInt32LSB20 = 26,
    AsioInt32LSB24 = 27,
};

// Message selectors of asioMessage.
enum AsioSelector : int32_t {
    AsioSelectorSupported = 1,
    AsioEngineVersion = 2,
    AsioResetRequest = 3,
    AsioBufferSizeChange = 4,
    AsioResyncRequest = 5,
    AsioLatenciesChanged = 6,
    AsioSupportsTimeInfo = 7,
    AsioSupportsTimeCode = 8,
    AsioMmcCommand = 9,
    AsioSupportsInputMonitor = 10,
};

constexpr int32_t asioSetInputMonitor = 1; // future selector

struct AsioInputMonitor {
    int32_t input = -1; // -1: all
    int32_t output = 0;
    int32_t gain = 0;
    bool state = false;
    int32_t pan = 0;
};

struct AsioChannelInfo {
    int32_t channel = 0;
    bool isInput = false;
    bool isActive = false;
    int32_t group = 0;
    AsioSampleType type = AsioInt16LSB;
    char name[32] = {};
};

struct AsioClockSource {
    int32_t index = 0;
    int32_t associatedChannel = -1;
    int32_t associatedGroup = -1;
    bool isCurrentSource = false;
    char name[32] = {};
};

struct AsioBufferInfo {
    bool isInput = false;
    int32_t channel = 0;
    void* buffers[2] = {nullptr, nullptr}; // filled by createBuffers
};

constexpr uint32_t asioSystemTimeValid = 1u << 1;

struct AsioTime {
    uint32_t flags = 0;
    uint64_t systemTime = 0; // nanoseconds
    uint64_t samplePosition = 0;
    double sampleRate = 0;
};

struct AsioCallbacks {
    void (*bufferSwitch)(int32_t index, bool directProcess) = nullptr;
    void (*sampleRateDidChange)(double rate) = nullptr;
    int32_t (*asioMessage)(int32_t selector, int32_t value, void* message, double* opt) = nullptr;
    AsioTime* (*bufferSwitchTimeInfo)(AsioTime* params, int32_t index, bool directProcess) = nullptr;
};

class AsioDriver {
public:
    virtual ~AsioDriver() = default;
    virtual bool init(void* systemHandle) = 0;
    virtual AsioError getChannels(int32_t* inputs, int32_t* outputs) = 0;
    virtual AsioError getLatencies(int32_t* input, int32_t* output) = 0;
    virtual AsioError getBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred,
                                    int32_t* granularity) = 0;
    virtual AsioError canSampleRate(double rate) = 0;
    virtual AsioError getSampleRate(double* rate) = 0;
    virtual AsioError setSampleRate(double rate) = 0;
    // Fills at most *count sources and sets *count to the number filled.
    virtual AsioError getClockSources(AsioClockSource* sources, int32_t* count) = 0;
    virtual AsioError setClockSource(int32_t index) = 0;
    // info->channel and info->isInput name the channel.
    virtual AsioError getChannelInfo(AsioChannelInfo* info) = 0;
    virtual AsioError createBuffers(AsioBufferInfo* infos, int32_t count, int32_t frames,
                                    const AsioCallbacks* callbacks) = 0;
    virtual AsioError disposeBuffers() = 0;
    virtual AsioError start() = 0;
    virtual AsioError stop() = 0;
    virtual AsioError controlPanel() = 0;
    virtual AsioError future(int32_t selector, void* options) = 0;
    virtual AsioError outputReady() = 0;
    // True once the driver can no longer stream at all (the server behind it went away); any thread.
    virtual bool lost() const { return false; }
};

class AsioDriverList {
public:
    virtual ~AsioDriverList() = default;
    virtual std::vector<std::string> names() = 0;
    // The driver of that name, created but not initialised; AseNotPresent when there is none.
    virtual AsioError load(const std::string& name, std::unique_ptr<AsioDriver>& out) = 0;
};

// The width in bytes of a sample type; 0 for a type that is not one.
int sampleWidth(AsioSampleType type);

} // namespace platform::asio
