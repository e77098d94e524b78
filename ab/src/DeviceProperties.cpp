/*
 * Turns device values into the byte layouts of the property buffers and back. Info functions give
 * a size and a flag, and read functions check the caller's size before they copy. The port rules
 * reach a device only through DevicePorts, which PortRecords implements over two vectors, one per
 * direction. They walk inputs before outputs and ask describePort afresh on each call, so they
 * show the current port state. Indices that come from a caller's buffer must pass a range check
 * first, as PortRecords does not check them.
 */
#include "ab/src/DeviceProperties.h"

#include "gp/src/Common/Init_GP.h"

#include <algorithm>
#include <cstring>

// Earlier names and states are lost, since assign replaces every record, and a negative count
// becomes 0. applyPort leaves the index and direction written here alone, so nameNumbered can rely
// on the index.
void PortRecords::reset(int inputs, int outputs) {
    inputs_.assign(static_cast<size_t>(std::max(inputs, 0)), AudioPortInfo{});
    outputs_.assign(static_cast<size_t>(std::max(outputs, 0)), AudioPortInfo{});
    for (size_t i = 0; i < inputs_.size(); ++i)
        inputs_[i].index = static_cast<int32_t>(i);
    for (size_t i = 0; i < outputs_.size(); ++i) {
        outputs_[i].index = static_cast<int32_t>(i);
        outputs_[i].output = 1;
    }
}

void PortRecords::nameNumbered(bool output, const std::string& base) {
    for (AudioPortInfo& record : output ? outputs_ : inputs_)
        copyName(record.name, (base + " " + std::to_string(record.index + 1)).c_str());
}

void PortRecords::nameAll(bool output, const std::string& name) {
    for (AudioPortInfo& record : output ? outputs_ : inputs_)
        copyName(record.name, name.c_str());
}

int PortRecords::portCount(bool output) const {
    return static_cast<int>((output ? outputs_ : inputs_).size());
}

// Leaves index and direction as the caller set them, which getPortList relies on when it sends the
// record out.
void PortRecords::describePort(bool output, int index, AudioPortInfo& record) const {
    const AudioPortInfo& port = this->port(output, index);
    record.active = port.active;
    record.enabled = port.enabled;
    std::memcpy(record.name, port.name, sizeof record.name);
}

// fields is a bit mask: PortActive (1) alone leaves enabled as it was, and 3 takes both.
AbStatus PortRecords::applyPort(bool output, int index, const AudioPortInfo& record, PortFields fields) {
    AudioPortInfo& port = this->port(output, index);
    if (fields & PortActive) port.active = record.active;
    if (fields & PortEnabled) port.enabled = record.enabled;
    return AbOk;
}

// The same test that streamedPorts and getStreamDescription make through describePort, so a change
// to its meaning must reach all three.
bool PortRecords::isStreamed(bool output, int index) const {
    const AudioPortInfo& p = port(output, index);
    return p.active && p.enabled;
}

namespace deviceprops {

namespace {

constexpr uint32_t recordBytes = sizeof(AudioPortInfo);

// Copied as bytes because the caller's buffer may have any alignment. The records follow a 4-byte
// count, so with 76-byte records the one at i = 2 starts at 4 + 2 * 76 = 156.
AudioPortInfo readPortRecord(const void* buffer, uint32_t i) {
    AudioPortInfo record;
    std::memcpy(&record, static_cast<const uint8_t*>(buffer) + 4 + i * recordBytes, recordBytes);
    return record;
}

void writePortRecord(void* buffer, uint32_t i, const AudioPortInfo& record) {
    std::memcpy(static_cast<uint8_t*>(buffer) + 4 + i * recordBytes, &record, recordBytes);
}

int32_t readInt(const void* buffer, uint32_t offset) {
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(buffer) + offset, 4);
    return value;
}

void writeInt(void* buffer, uint32_t offset, int32_t value) {
    std::memcpy(static_cast<uint8_t*>(buffer) + offset, &value, 4);
}

// The size and count checks of a port list that is not read whole: the number of records it names, or -1.
int32_t namedRecords(const void* buffer, unsigned size) {
    if (!buffer || size < portListMinimumBytes) return -1;
    const int32_t count = readInt(buffer, 0);
    // The division rounds down, so 80 to 155 bytes must name 1 record and 156 bytes must name 2. A
    // count of 0 is refused too, because the minimum size already gives 1.
    if (count < 0 || static_cast<uint32_t>(count) != (size - 4) / recordBytes) return -1;
    return count;
}

// The limit depends on the record's own direction: with 2 inputs and 4 outputs, index 3 is inside
// only for an output. Negative indices must fail here, as PortRecords::port would turn them into
// huge subscripts.
bool inside(const DevicePorts& ports, const AudioPortInfo& record) {
    return record.index >= 0 && record.index < ports.portCount(record.output != 0);
}

} // namespace

AbStatus getScalar(int32_t value, void* buffer, const unsigned* size) {
    if (!buffer || *size != 4) return AbNotReady;
    writeInt(buffer, 0, value);
    return AbOk;
}

// A refused write leaves *value as it was.
AbStatus setScalar(const void* buffer, unsigned size, int32_t* value) {
    if (!buffer || size != 4) return AbNotReady;
    *value = readInt(buffer, 0);
    return AbOk;
}

AbStatus scalarInfo(unsigned* size, int* flag, int flagValue) {
    *size = 4;
    *flag = flagValue;
    return AbOk;
}

AbStatus nameInfo(std::string_view name, unsigned* size, int* flag) {
    *size = static_cast<unsigned>(name.size() + 1);
    *flag = 0;
    return AbOk;
}

AbStatus getName(std::string_view name, void* buffer, unsigned* size) {
    if (*size == 0) return AbOk;
    char* out = static_cast<char*>(buffer);
    // The length put back leaves out the terminator, so it is one less than nameInfo asks for: a
    // 5-byte name needs 6 and returns 5.
    if (*size >= name.size() + 1) {
        std::memcpy(out, name.data(), name.size());
        out[name.size()] = '\0';
        *size = static_cast<unsigned>(name.size());
        return AbOk;
    }
    size_t fits = *size - 1;
    // name[fits] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx), the
    // cut falls inside a character, so it moves back to that character's lead byte. With the bytes
    // G, r, C3, BC, n and *size 4, fits goes from 3 to 2 and the buffer gets "Gr".
    while (fits > 0 && (static_cast<unsigned char>(name[fits]) & 0xC0) == 0x80)
        --fits;
    std::memcpy(out, name.data(), fits);
    out[fits] = '\0';
    return AbOk;
}

AbStatus getDescription(int32_t kind, int32_t driverType, void* buffer, const unsigned* size) {
    if (!buffer || *size < sizeof(DeviceDescription)) return AbNotReady;
    const DeviceDescription description{kind, driverType};
    std::memcpy(buffer, &description, sizeof description);
    return AbOk;
}

AbStatus portListInfo(const DevicePorts& ports, unsigned* size, int* flag) {
    *size = portListBytes(ports.portCount(false) + ports.portCount(true));
    *flag = 1;
    return AbOk;
}

AbStatus getPortList(const DevicePorts& ports, void* buffer, unsigned* size, uint32_t fullBytes,
                     bool reportMany) {
    // The exact full size is tested first and the count in the buffer is then ignored, so a caller
    // asking for the whole list need not fill it in.
    if (buffer && *size == fullBytes) {
        const int inputs = ports.portCount(false);
        const int outputs = ports.portCount(true);
        // The full size leaves room for them all: 4 bytes more a record than each takes.
        writeInt(buffer, 0, inputs + outputs);
        // slot runs on across both directions while the index restarts: with 2 inputs, output 0
        // lands in slot 2.
        uint32_t slot = 0;
        for (int direction = 0; direction < 2; ++direction) {
            const bool output = direction == 1;
            for (int i = 0; i < (output ? outputs : inputs); ++i) {
                AudioPortInfo record;
                record.index = i;
                record.output = output ? 1 : 0;
                ports.describePort(output, i, record);
                writePortRecord(buffer, slot++, record);
            }
        }
        return AbOk;
    }
    const int32_t count = namedRecords(buffer, *size);
    if (count < 0) return AbNotReady;
    if (count > 1) {
        if (reportMany) debugPrint("usw ..... \n");
        return AbOk;
    }
    AudioPortInfo record = readPortRecord(buffer, 0);
    if (!inside(ports, record)) return AbNotReady;
    // describePort also fills in the name, so it works on a copy; the caller's record gets back
    // just the two state bytes and keeps its own name.
    AudioPortInfo described = record;
    ports.describePort(record.output != 0, record.index, described);
    record.active = described.active;
    record.enabled = described.enabled;
    writePortRecord(buffer, 0, record);
    return AbOk;
}

AbStatus setPortList(DevicePorts& ports, const void* buffer, unsigned size, PortFields fields) {
    const int32_t count = namedRecords(buffer, size);
    if (count < 0) return AbNotReady;
    for (int32_t i = 0; i < count; ++i) {
        const AudioPortInfo record = readPortRecord(buffer, static_cast<uint32_t>(i));
        if (!inside(ports, record)) continue;
        const AbStatus status = ports.applyPort(record.output != 0, record.index, record, fields);
        // Nothing is rolled back: when a port refuses, the records before it stay applied and
        // those after it are not tried.
        if (status != AbOk) return status;
    }
    return AbOk;
}

AbStatus nothing(unsigned*, int*) {
    return AbOk;
}

AbStatus nothing(void*, unsigned*) {
    return AbOk;
}

int32_t streamedPorts(const DevicePorts& ports) {
    int32_t n = 0;
    for (int direction = 0; direction < 2; ++direction) {
        const bool output = direction == 1;
        for (int i = 0; i < ports.portCount(output); ++i) {
            AudioPortInfo record;
            ports.describePort(output, i, record);
            if (record.active && record.enabled) ++n;
        }
    }
    return n;
}

AbStatus streamDescriptionInfo(int32_t count, unsigned* size, int* flag) {
    *size = streamDescriptionBytes(count);
    *flag = 1;
    return AbOk;
}

AbStatus getStreamDescription(const DevicePorts& ports, int32_t count, int32_t blockFrames, int32_t rate,
                              void* buffer, const unsigned* size) {
    // count comes from the caller, not from the ports, and both the size check and the header use
    // it.
    if (!buffer || *size != streamDescriptionBytes(count)) return AbNotReady;
    const StreamDescriptionHeader header{count, blockFrames, rate};
    std::memcpy(buffer, &header, sizeof header);
    auto* entries = static_cast<uint8_t*>(buffer) + sizeof header;
    int32_t written = 0;
    for (int direction = 0; direction < 2; ++direction) {
        const bool output = direction == 1;
        // Channels number the streamed ports of one direction without gaps: if inputs 0 and 2
        // stream, they get channels 0 and 1 with ports 0 and 2.
        int32_t channel = 0;
        // Stopping at count keeps the entries within the size checked above when more ports stream
        // than count says.
        for (int i = 0; i < ports.portCount(output) && written < count; ++i) {
            AudioPortInfo record;
            ports.describePort(output, i, record);
            if (!record.active || !record.enabled) continue;
            StreamDescriptionEntry entry;
            entry.output = output ? 1 : 0;
            entry.channel = channel++;
            entry.port = i;
            // The last word of an entry is not written.
            std::memcpy(entries + written * sizeof entry, &entry, offsetof(StreamDescriptionEntry, unused));
            ++written;
        }
    }
    return AbOk;
}

AbStatus sampleRateListInfo(const std::vector<int32_t>& rates, unsigned* size, int* flag) {
    const auto n = static_cast<int32_t>(rates.size());
    *size = sampleRateListBytes(n);
    *flag = n >= 2 ? 1 : 0;
    return AbOk;
}

AbStatus getSampleRateList(const std::vector<int32_t>& rates, void* buffer, const unsigned* size) {
    const auto n = static_cast<int32_t>(rates.size());
    if (!buffer || *size != sampleRateListBytes(n)) return AbNotReady;
    writeInt(buffer, 0, n);
    for (int32_t i = 0; i < n; ++i)
        writeInt(buffer, 4 + 4 * static_cast<uint32_t>(i), rates[static_cast<size_t>(i)]);
    return AbOk;
}

AbStatus captureListInfo(const std::vector<std::string>& names, unsigned* size, int* flag) {
    *size = static_cast<unsigned>(sizeof(CaptureDeviceRecord) * (names.size() + 1));
    *flag = 0;
    return AbOk;
}

AbStatus getCaptureList(const std::vector<std::string>& names, void* buffer, unsigned* size) {
    // The extra record is the "no device" entry, so 3 names need 4 * 68 = 272 bytes and device i
    // sits in record i + 1.
    const size_t needed = sizeof(CaptureDeviceRecord) * (names.size() + 1);
    if (!buffer || *size < needed) {
        *size = 0;
        return AbNotReady;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    writeCaptureRecord(out, -1, noDeviceName);
    for (size_t i = 0; i < names.size(); ++i)
        writeCaptureRecord(out + sizeof(CaptureDeviceRecord) * (i + 1), static_cast<int32_t>(i), names[i]);
    return AbOk;
}

bool readCaptureRecord(const void* buffer, unsigned size, CaptureDeviceRecord& record) {
    if (!buffer || size != sizeof(CaptureDeviceRecord)) return false;
    std::memcpy(&record, buffer, sizeof record);
    // The caller's bytes may hold no terminator, so the last one is forced before the name is used
    // as a string.
    record.name[sizeof record.name - 1] = '\0';
    return true;
}

void writeCaptureRecord(void* buffer, int32_t index, const std::string& name) {
    CaptureDeviceRecord record;
    record.index = index;
    copyName(record.name, name.c_str());
    std::memcpy(buffer, &record, sizeof record);
}

} // namespace deviceprops
