#pragma once
// The property rules that every audio back-end shares: 4-byte scalars, the device name, the device
// description, the port list with its single-port reads and writes, the stream description, the sample-rate
// list and the capture-device records. A back-end registers handlers that call these with its own values.
//
// Buffers are the callers' (any alignment, any size): every rule checks the size it is given before it
// touches the buffer. The control thread only.

#include "ab/src/AbStatus.h"
#include "ab/src/PropertyRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which bytes of a port record a write takes.
enum PortFields : int32_t {
    PortActive = 1,
    PortEnabled = 2,
    PortActiveAndEnabled = 3,
};

// The ports of a device as the port rules see them, in two directions, each counted from 0.
class DevicePorts {
public:
    virtual ~DevicePorts() = default;
    virtual int portCount(bool output) const = 0;
    // The active and enabled bytes and the name of one port (index and direction are filled already).
    virtual void describePort(bool output, int index, AudioPortInfo& record) const = 0;
    // The port takes the record's active and/or enabled byte; a status other than AbOk ends the write.
    virtual AbStatus applyPort(bool output, int index, const AudioPortInfo& record, PortFields fields) = 0;
};

// Port records kept as they are read: what most back-ends need.
class PortRecords : public DevicePorts {
public:
    // inputs and outputs ports, inactive, disabled and without names.
    void reset(int inputs, int outputs);
    void clear() { reset(0, 0); }
    // Names every port of a direction "<base> <n>", n counted from 1.
    void nameNumbered(bool output, const std::string& base);
    // Gives every port of a direction the same name.
    void nameAll(bool output, const std::string& name);

    int portCount(bool output) const override;
    void describePort(bool output, int index, AudioPortInfo& record) const override;
    AbStatus applyPort(bool output, int index, const AudioPortInfo& record, PortFields fields) override;

    AudioPortInfo& port(bool output, int index) {
        return (output ? outputs_ : inputs_)[static_cast<size_t>(index)];
    }
    const AudioPortInfo& port(bool output, int index) const {
        return (output ? outputs_ : inputs_)[static_cast<size_t>(index)];
    }
    bool isStreamed(bool output, int index) const;

private:
    std::vector<AudioPortInfo> inputs_;
    std::vector<AudioPortInfo> outputs_;
};

namespace deviceprops {

// A scalar read needs *size to be exactly 4, a write size 4; otherwise AbNotReady.
AbStatus getScalar(int32_t value, void* buffer, const unsigned* size);
AbStatus setScalar(const void* buffer, unsigned size, int32_t* value);
AbStatus scalarInfo(unsigned* size, int* flag, int flagValue);

// The name's length plus one, flag 0.
AbStatus nameInfo(std::string_view name, unsigned* size, int* flag);
// A buffer that holds the name and its terminator gets both and *size becomes the length; a smaller one gets
// what fits, terminated within it, and *size stays. AbOk.
AbStatus getName(std::string_view name, void* buffer, unsigned* size);

// At least 8 bytes: kind and driver type; else AbNotReady.
AbStatus getDescription(int32_t kind, int32_t driverType, void* buffer, const unsigned* size);

// Port list: info portListBytes(inputs + outputs), flag 1. A read of exactly fullBytes gets the count and
// every port, inputs first. Any other size: under 80 bytes, or a count in the buffer other than
// (size - 4) / 76, is AbNotReady; a read naming several records gets nothing (with the debug text
// "usw ..... \n" when reportMany) and AbOk; a read naming one record gets that port's active and enabled
// bytes, or AbNotReady when its index is not below its direction's port count.
AbStatus portListInfo(const DevicePorts& ports, unsigned* size, int* flag);
AbStatus getPortList(const DevicePorts& ports, void* buffer, unsigned* size, uint32_t fullBytes,
                     bool reportMany);
// A write with the same size and count checks: every record whose index lies inside its direction hands
// the fields to its port; the others are passed over.
AbStatus setPortList(DevicePorts& ports, const void* buffer, unsigned size, PortFields fields);
// "EnableAudioPort" and "ActiveAudioPort" read and describe nothing.
AbStatus nothing(unsigned* size, int* flag);
AbStatus nothing(void* buffer, unsigned* size);

// Stream description: info streamDescriptionBytes(count), flag 1; a read of exactly that size gets count,
// blockFrames and rate and one entry per port that is both enabled and active, inputs first.
AbStatus streamDescriptionInfo(int32_t count, unsigned* size, int* flag);
AbStatus getStreamDescription(const DevicePorts& ports, int32_t count, int32_t blockFrames, int32_t rate,
                              void* buffer, const unsigned* size);
// The ports both enabled and active.
int32_t streamedPorts(const DevicePorts& ports);

// Sample-rate list: info sampleRateListBytes(n), flag 1 when n >= 2; a read needs exactly that size.
AbStatus sampleRateListInfo(const std::vector<int32_t>& rates, unsigned* size, int* flag);
AbStatus getSampleRateList(const std::vector<int32_t>& rates, void* buffer, const unsigned* size);

// Capture devices: info 68 x (names + 1), flag 0; a read gets {-1, "no device"} and then {i, names[i]};
// a buffer too small for all of them gets size 0 and AbNotReady.
AbStatus captureListInfo(const std::vector<std::string>& names, unsigned* size, int* flag);
AbStatus getCaptureList(const std::vector<std::string>& names, void* buffer, unsigned* size);
// One capture record from a 68-byte buffer: its index and name; false for another size or no buffer.
bool readCaptureRecord(const void* buffer, unsigned size, CaptureDeviceRecord& record);
void writeCaptureRecord(void* buffer, int32_t index, const std::string& name);

constexpr const char* noDeviceName = "no device";

} // namespace deviceprops
