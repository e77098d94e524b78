// The audio engine's typed access to the devices' named properties.

#include "ab/src/AudioEngine.h"

#include "ab/src/DeviceFunctions.h"

#include <cstring>

namespace {

// Room for one device name while readDeviceList probes a handle; the text itself is thrown away
// and only the status of the read counts.
constexpr unsigned nameBufferBytes = 512;

} // namespace

// The size goes in as the room at value, exactly one 32-bit word. Callers preset the word and test
// the status, so each getter below can put its own fallback in place of a value the device did not
// give.
AbStatus AudioEngine::readInt(const char* property, DeviceHandle device, int32_t* value) {
    unsigned size = 4;
    return abGetProperty(property, device, value, &size);
}

// The address sent is that of the by-value parameter, so it is good only until this call returns.
AbStatus AudioEngine::writeInt(const char* property, DeviceHandle device, int32_t value) {
    return abSetProperty(property, device, &value, 4);
}

// Works in two steps: the manager is asked for the byte size of the handle list, then for the
// handles. A size below 4 holds not even one handle and gives AbListEmpty, with the caller's list
// already emptied.
AbStatus AudioEngine::readDeviceList(const char* property, std::vector<DeviceHandle>& devices) {
    devices.clear();
    unsigned size = 0;
    int flags = 0;
    abGetManagerPropertyInfo(property, &size, &flags);
    if (size < 4) return AbListEmpty;
    std::vector<int32_t> handles(size / 4);
    // The size is rounded down to whole handles, so the manager is never offered more room than
    // the vector has: 10 bytes reported gives 2 handles and a size of 8.
    size = static_cast<unsigned>(handles.size() * 4);
    abGetManagerProperty(property, handles.data(), &size);
    AbStatus status = AbOk;
    for (int32_t handle : handles) {
        char name[nameBufferBytes];
        unsigned nameSize = sizeof name;
        // A handle is listed only when its device answers with a name. loadSettings finds its
        // device again by name, so a nameless handle would be of no use to it.
        status = abGetProperty("DeviceName", handle, name, &nameSize);
        if (status == AbOk) devices.push_back(handle);
    }
    return status;
}

AbStatus AudioEngine::getAudioDeviceList(std::vector<DeviceHandle>& devices) {
    return readDeviceList("AudioDeviceList", devices);
}

AbStatus AudioEngine::getMidiDeviceList(std::vector<DeviceHandle>& devices) {
    return readDeviceList("MIDIDeviceList", devices);
}

AbStatus AudioEngine::getDeviceName(DeviceHandle device, std::string& name) {
    name.clear();
    unsigned size = 0;
    int flags = 0;
    AbStatus status = abGetPropertyInfo("DeviceName", device, &size, &flags);
    if (status != AbOk) return status;
    // One byte more than reported, all zero, keeps the text terminated even when the device fills
    // the whole size without a terminator. The strnlen below then cuts the name at the first zero
    // byte.
    std::vector<char> text(size + 1, '\0');
    unsigned read = size;
    status = abGetProperty("DeviceName", device, text.data(), &read);
    if (status == AbOk) name.assign(text.data(), strnlen(text.data(), size));
    return status;
}

// The result shares one int with the error: a failed read returns the status itself, otherwise the
// second word of the description is returned. A caller has to tell the two apart by value.
int AudioEngine::getDriverType(DeviceHandle device) {
    int32_t description[2] = {};
    unsigned size = sizeof description;
    const AbStatus status = abGetProperty("DeviceDescription", device, description, &size);
    return status != AbOk ? status : description[1];
}

// The property is a 32-bit count followed by packed AudioPortInfo records. False means the list
// could not be read; true with no records means the device listed no ports.
bool AudioEngine::readPortList(DeviceHandle device, std::vector<AudioPortInfo>& records) {
    records.clear();
    unsigned size = 0;
    int flags = 0;
    if (abGetPropertyInfo("PortDescription", device, &size, &flags) != AbOk || size < 4) return false;
    std::vector<uint8_t> buffer(size);
    unsigned read = size;
    if (abGetProperty("PortDescription", device, buffer.data(), &read) != AbOk) return false;
    int32_t count = 0;
    std::memcpy(&count, buffer.data(), 4);
    const int32_t room = static_cast<int32_t>((size - 4) / sizeof(AudioPortInfo));
    // The count comes from the device and is held to what the buffer can contain. With 76-byte
    // records, 156 bytes leave room for (156 - 4) / 76 = 2, so a count of 5, or a negative one,
    // becomes 2 and the copies below stay inside the buffer.
    if (count < 0 || count > room) count = room;
    records.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::memcpy(&records[static_cast<size_t>(i)],
                    buffer.data() + 4 + sizeof(AudioPortInfo) * static_cast<size_t>(i),
                    sizeof(AudioPortInfo));
        // Ends the name inside its field whatever the device wrote, because getPortName assigns it
        // as a C string.
        records[static_cast<size_t>(i)].name[propertyNameBytes - 1] = '\0';
    }
    return true;
}

// A device whose port list cannot be read counts as having 0 ports, the same answer as for a
// device without ports in that direction.
int AudioEngine::portCount(DeviceHandle device, bool output) {
    std::vector<AudioPortInfo> records;
    if (!readPortList(device, records)) return 0;
    int n = 0;
    for (const AudioPortInfo& record : records)
        if ((record.output != 0) == output) ++n;
    return n;
}

bool AudioEngine::getPortName(DeviceHandle device, bool output, int index, std::string& name) {
    name.clear();
    std::vector<AudioPortInfo> records;
    if (!readPortList(device, records)) return false;
    int n = 0;
    for (const AudioPortInfo& record : records) {
        if ((record.output != 0) != output) continue;
        // The index counts only ports of the wanted direction, not records. With the records
        // input, output, output, output index 1 is the third record. A negative index or one past
        // the end never matches, and the result is false with an empty name.
        if (n++ == index) {
            name = record.name;
            return true;
        }
    }
    return false;
}

AbStatus AudioEngine::writePortRecord(const char* property, DeviceHandle device, int port, bool output,
                                      bool enabled, bool active) {
    // The count and one record: 80 bytes.
    uint8_t buffer[4 + sizeof(AudioPortInfo)] = {};
    const int32_t count = 1;
    AudioPortInfo record;
    record.index = port;
    record.output = output ? 1 : 0;
    record.enabled = enabled ? 1 : 0;
    record.active = active ? 1 : 0;
    std::memcpy(buffer, &count, 4);
    std::memcpy(buffer + 4, &record, sizeof record);
    return abSetProperty(property, device, buffer, sizeof buffer);
}

AbStatus AudioEngine::setPortDescription(DeviceHandle device, int port, bool output, bool enabled,
                                         bool active) {
    return writePortRecord("PortDescription", device, port, output, enabled, active);
}

// Only the active word carries the caller's choice; the enabled word goes out as 0 whatever the
// port's present state. setEnableAudioPort does the reverse.
AbStatus AudioEngine::setActiveAudioPort(DeviceHandle device, int port, bool output, bool active) {
    return writePortRecord("ActiveAudioPort", device, port, output, false, active);
}

AbStatus AudioEngine::setEnableAudioPort(DeviceHandle device, int port, bool output, bool enabled) {
    return writePortRecord("EnableAudioPort", device, port, output, enabled, false);
}

// Needs a readable value that is not 0, while hasControlPanelProperty asks only whether the device
// knows the property.
bool AudioEngine::hasControlPanel(DeviceHandle device) {
    int32_t value = 0;
    return readInt("ControlPanel", device, &value) == AbOk && value != 0;
}

AbStatus AudioEngine::getSampleRateList(DeviceHandle device, std::vector<int>& rates) {
    rates.clear();
    unsigned size = 0;
    int flags = 0;
    AbStatus status = abGetPropertyInfo("SampleRateList", device, &size, &flags);
    if (status != AbOk) return status;
    if (size < 4) return AbListEmpty;
    // Rounded up to whole words so that a size that is no multiple of 4 still fits: 6 bytes get 2
    // words.
    std::vector<int32_t> buffer((size + 3) / 4, 0);
    unsigned read = size;
    status = abGetProperty("SampleRateList", device, buffer.data(), &read);
    if (status != AbOk) return status;
    // Word 0 is the count and the rates follow it, so 16 bytes are 4 words with room for 3 rates.
    // A count of 9, or a negative one, is taken as 3. The room is rounded down, so a partly filled
    // last word is never read as a rate.
    const int32_t room = static_cast<int32_t>(size / 4) - 1;
    const int32_t count = buffer[0] < 0 || buffer[0] > room ? room : buffer[0];
    // Rates that isDeviceSampleRateUsable turns down are dropped, so AbOk can come with an empty
    // list.
    for (int32_t i = 1; i <= count; ++i)
        if (isDeviceSampleRateUsable(buffer[static_cast<size_t>(i)]))
            rates.push_back(buffer[static_cast<size_t>(i)]);
    return AbOk;
}

// The same property names also serve readInt, which offers 4 bytes and takes a single value; here
// the room is a whole LatencyRange. A device reporting fewer than 12 bytes has no range to give.
// On false the caller's values stay untouched, and either pointer may be null.
bool AudioEngine::readLatencyRange(const char* property, DeviceHandle device, int* minimum, int* maximum) {
    unsigned size = 0;
    int flags = 0;
    if (abGetPropertyInfo(property, device, &size, &flags) != AbOk || size <= 11) return false;
    LatencyRange range;
    unsigned read = sizeof range;
    if (abGetProperty(property, device, &range, &read) != AbOk) return false;
    if (minimum) *minimum = range.minimumMs;
    if (maximum) *maximum = range.maximumMs;
    return true;
}

bool AudioEngine::getLatencyRange(DeviceHandle device, int* minimum, int* maximum) {
    return readLatencyRange("Latency", device, minimum, maximum);
}

bool AudioEngine::getInputLatencyRange(DeviceHandle device, int* minimum, int* maximum) {
    return readLatencyRange("SetInLatency", device, minimum, maximum);
}

AbStatus AudioEngine::getAudioInDeviceList(DeviceHandle device, std::vector<CaptureDeviceRecord>& records) {
    records.clear();
    unsigned size = 0;
    int flags = 0;
    AbStatus status = abGetPropertyInfo("AudioInDeviceList", device, &size, &flags);
    if (status != AbOk) return status;
    // Only whole records count; a remainder is ignored, and less than one record gives
    // AbListEmpty.
    const size_t count = size / sizeof(CaptureDeviceRecord);
    if (count == 0) return AbListEmpty;
    records.resize(count);
    unsigned read = static_cast<unsigned>(count * sizeof(CaptureDeviceRecord));
    status = abGetProperty("AudioInDeviceList", device, records.data(), &read);
    if (status != AbOk) {
        // The records were sized before the read, so they are dropped on failure; otherwise a
        // caller that ignores the status, as loadSettings does, would walk through entries that
        // were never filled.
        records.clear();
        return status;
    }
    for (CaptureDeviceRecord& record : records)
        record.name[propertyNameBytes - 1] = '\0';
    return AbOk;
}

AbStatus AudioEngine::getActiveAudioInDevice(DeviceHandle device, CaptureDeviceRecord* record) {
    if (!record) return AbNotReady;
    unsigned size = sizeof *record;
    const AbStatus status = abGetProperty("ActiveAudioInDevice", device, record, &size);
    // The name is terminated whatever the status, but the record's contents mean something only
    // with AbOk.
    record->name[propertyNameBytes - 1] = '\0';
    return status;
}

// A failed read and a reported 0 both become 44100, so callers get a non-zero rate but cannot tell
// that the device gave none. loadSettings reads the property directly where that difference
// matters.
int AudioEngine::getSampleRate(DeviceHandle device) {
    int32_t rate = 0;
    if (readInt("SampleRate", device, &rate) != AbOk || rate == 0) return 44100;
    return rate;
}

// 0 stands both for a latency of 0 and for a device that does not answer; getInputLatency and
// getBufferSize work the same way.
int AudioEngine::getLatency(DeviceHandle device) {
    int32_t value = 0;
    return readInt("Latency", device, &value) == AbOk ? value : 0;
}

int AudioEngine::getInputLatency(DeviceHandle device) {
    int32_t value = 0;
    return readInt("SetInLatency", device, &value) == AbOk ? value : 0;
}

int AudioEngine::getBufferSize(DeviceHandle device) {
    int32_t value = 0;
    return readInt("BufferSize", device, &value) == AbOk ? value : 0;
}

// Asks only for the property's description, never its value. The flag word starts at 0 and is
// handed over even when the query fails, so the result, not the flag, tells whether the property
// exists.
bool AudioEngine::hasProperty(const char* property, DeviceHandle device, bool* flags) {
    unsigned size = 0;
    int flagWord = 0;
    const bool has = abGetPropertyInfo(property, device, &size, &flagWord) == AbOk;
    if (flags) *flags = flagWord != 0;
    return has;
}

bool AudioEngine::hasControlPanelProperty(DeviceHandle device) {
    return hasProperty("ControlPanel", device, nullptr);
}

bool AudioEngine::hasBufferSizeProperty(DeviceHandle device) {
    return hasProperty("BufferSize", device, nullptr);
}

bool AudioEngine::hasLatencyProperty(DeviceHandle device, bool* flags) {
    return hasProperty("Latency", device, flags);
}

bool AudioEngine::hasInputLatencyProperty(DeviceHandle device, bool* flags) {
    return hasProperty("SetInLatency", device, flags);
}

AbStatus AudioEngine::setBufferSize(DeviceHandle device, int frames) {
    return writeInt("BufferSize", device, frames);
}

AbStatus AudioEngine::setInBufferSize(DeviceHandle device, int frames) {
    return writeInt("InBufferSize", device, frames);
}

AbStatus AudioEngine::setLatency(DeviceHandle device, int ms) {
    return writeInt("Latency", device, ms);
}

AbStatus AudioEngine::setInputLatency(DeviceHandle device, int ms) {
    return writeInt("SetInLatency", device, ms);
}

AbStatus AudioEngine::setAudioInDevice(DeviceHandle device, const CaptureDeviceRecord* record) {
    // A null record is passed on as null with size 0.
    return abSetProperty("AudioInDevice", device, record, record ? sizeof *record : 0);
}
