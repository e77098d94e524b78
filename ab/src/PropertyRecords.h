#pragma once
// The records that device properties are read and written as. Every field is a little-endian int32 or a
// byte, laid out exactly as callers of the property functions expect, so the sizes below are part of the
// interface (a port list is an int32 count followed by 76-byte records, and so on). Property buffers come
// with any alignment: read and write these records with memcpy.

#include <cstddef>
#include <cstdint>

constexpr int32_t propertyNameBytes = 64; // a name field: at most 63 characters and a terminator

// One port of a device, in "PortDescription", "EnableAudioPort" and "ActiveAudioPort".
struct AudioPortInfo {
    int32_t index = 0;  // within its direction
    uint8_t output = 0; // 0 input, 1 output
    uint8_t active = 0;
    uint8_t enabled = 0;
    uint8_t pad = 0;
    int32_t unused = 0; // the back-ends leave it alone
    char name[propertyNameBytes] = {};
};
static_assert(sizeof(AudioPortInfo) == 76 && offsetof(AudioPortInfo, name) == 12);

// A port list's size as the info handlers give it: the count, then n records of 80 bytes, 4 more than each
// record takes; a full read must name exactly this size.
constexpr uint32_t portListBytes(int32_t ports) {
    return 80u * static_cast<uint32_t>(ports) + 4u;
}
// The smallest port-list buffer a single-port read or a write may use: the count and one record, with room.
constexpr uint32_t portListMinimumBytes = 80;

enum DeviceKind : int32_t {
    DeviceKindAudio = 0,
    DeviceKindMidi = 1,
};

enum DriverType : int32_t {
    DriverTypeAsio = 1,
    DriverTypeMultiMedia = 2,
    DriverTypeDirectSound = 3,
};

// "DeviceDescription".
struct DeviceDescription {
    int32_t kind = 0;       // DeviceKind
    int32_t driverType = 0; // DriverType
};
static_assert(sizeof(DeviceDescription) == 8);

// "Latency" and "SetInLatency" read with 12 bytes, where the latency can be chosen in a range.
struct LatencyRange {
    int32_t kind = 2;
    int32_t minimumMs = 0;
    int32_t maximumMs = 0;
};
static_assert(sizeof(LatencyRange) == 12);

// One capture device in "AudioInDeviceList", "AudioInDevice" and "ActiveAudioInDevice".
struct CaptureDeviceRecord {
    int32_t index = -1; // -1: no capture device
    char name[propertyNameBytes] = {};
};
static_assert(sizeof(CaptureDeviceRecord) == 68);

// One clock source in "ClockList".
struct ClockRecord {
    int32_t index = 0;
    char name[128] = {};
};
static_assert(sizeof(ClockRecord) == 132);

// "StreamDescription": a header, then one entry per streamed port, inputs first. The size asked for is
// 16 x n + 28, one entry more than is filled.
struct StreamDescriptionHeader {
    int32_t count = 0;
    int32_t blockFrames = 0;
    int32_t sampleRate = 0;
};
static_assert(sizeof(StreamDescriptionHeader) == 12);

struct StreamDescriptionEntry {
    uint8_t output = 0; // 0 input, 1 output
    uint8_t pad[3] = {};
    int32_t channel = 0; // counted from 0 within its direction
    int32_t port = 0;    // the port's index
    int32_t unused = 0;
};
static_assert(sizeof(StreamDescriptionEntry) == 16);

constexpr uint32_t streamDescriptionBytes(int32_t entries) {
    return 16u * static_cast<uint32_t>(entries) + 28u;
}

// "SampleRateList": the count, then the rates; the size asked for is 4 x n + 8, the last 4 bytes unwritten.
constexpr uint32_t sampleRateListBytes(int32_t rates) {
    return 4u * static_cast<uint32_t>(rates) + 8u;
}

// Copies text into a name field, cut to 63 bytes (on a UTF-8 character boundary) and terminated.
void copyName(char (&field)[propertyNameBytes], const char* text);
void copyName(char (&field)[128], const char* text);
