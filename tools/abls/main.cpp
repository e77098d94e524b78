// abls [--closed]
// Lists the audio and MIDI devices of the device manager, in its order, with their properties: name, kind and
// driver type, sample rates, buffer size and latencies, capture devices, ports and stream layout. Devices are
// opened for the reading and closed again; with --closed only what a closed device tells is shown.
// SELVANECX_AUDIO=sim lists the back-ends over the simulated devices.

#include "ab/src/AbStatus.h"
#include "ab/src/DeviceFunctions.h"
#include "ab/src/Init_AB.h"
#include "ab/src/PropertyRecords.h"
#include "gp/src/Common/Init_GP.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The text is printed in parentheses where a value would stand, so a status without a case of its
// own still shows as an error.
const char* statusName(AbStatus status) {
    switch (status) {
    case AbOk:
        return "ok";
    case AbAlreadyInitialized:
        return "already initialized";
    case AbListEmpty:
        return "list empty";
    case AbNoSuchDevice:
        return "no such device";
    case AbNoSuchProperty:
        return "no such property";
    case AbNotReady:
        return "not ready";
    default:
        return "error";
    }
}

const char* driverTypeName(int32_t type) {
    switch (type) {
    case DriverTypeAsio:
        return "ASIO";
    case DriverTypeMultiMedia:
        return "MultiMedia";
    case DriverTypeDirectSound:
        return "DirectSound";
    default:
        return "?";
    }
}

// Asks for the size of the list first and then for the handles. A size of 0 gives an empty vector
// and no second call.
std::vector<int32_t> deviceList(const char* property) {
    unsigned size = 0;
    int flags = 0;
    abGetManagerPropertyInfo(property, &size, &flags);
    std::vector<int32_t> handles(size / 4);
    // The size is set back to whole handles, so the call is never told of more room than the
    // vector has: 10 bytes would give 2 handles and a size of 8.
    size = static_cast<unsigned>(handles.size() * 4);
    if (size) abGetManagerProperty(property, handles.data(), &size);
    return handles;
}

// The property's bytes as its info gives their size (or the size asked), or nothing with the status.
AbStatus readBytes(const char* property, DeviceHandle device, std::vector<uint8_t>& bytes,
                   unsigned size = 0) {
    int flags = 0;
    // A size given by the caller skips the info query.
    if (size == 0) {
        const AbStatus status = abGetPropertyInfo(property, device, &size, &flags);
        if (status != AbOk) return status;
    }
    // Zeros go in first, so bytes that the call leaves alone read as 0. The vector keeps the
    // length asked for, even if the call reports another size.
    bytes.assign(size, 0);
    return abGetProperty(property, device, bytes.data(), &size);
}

// Copies the word out instead of casting the pointer, so the offset needs no alignment. A word
// that would run past the end reads as 0, which makes a missing count an empty list: with 6 bytes,
// offset 4 would need 8 and gives 0.
int32_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t value = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void printScalar(const char* property, DeviceHandle device, const char* unit) {
    int32_t value = 0;
    unsigned size = 4;
    const AbStatus status = abGetProperty(property, device, &value, &size);
    // A property the device does not have leaves no line at all, while other failures are printed
    // with their status. This lets listDevice ask every device for the same set.
    if (status == AbNoSuchProperty) return;
    if (status == AbOk)
        std::printf("    %-18s %d%s\n", property, value, unit);
    else
        std::printf("    %-18s (%s)\n", property, statusName(status));
}

void printRates(DeviceHandle device) {
    std::vector<uint8_t> bytes;
    if (readBytes("SampleRateList", device, bytes) != AbOk) return;
    const int32_t count = wordAt(bytes, 0);
    std::printf("    %-18s", "SampleRateList");
    // Rate i ends at byte 4 * (i + 2), after the count word. With 12 bytes and a count of 5, two
    // rates are printed and the third, ending at 16, stops the loop.
    for (int32_t i = 0; i < count && 4 * static_cast<size_t>(i + 2) <= bytes.size(); ++i)
        std::printf(" %d", wordAt(bytes, 4 + 4 * static_cast<size_t>(i)));
    std::printf("\n");
}

// Reads the same property names as printScalar, but with room for a whole LatencyRange instead of
// one word. A property whose info gives fewer than 12 bytes is passed over.
void printLatencyRange(const char* property, DeviceHandle device) {
    unsigned size = 0;
    int flags = 0;
    if (abGetPropertyInfo(property, device, &size, &flags) != AbOk || size <= 11) return;
    LatencyRange range;
    size = sizeof range;
    // The joined string is a temporary that lives until printf has returned, so its c_str stays
    // valid for the call.
    if (abGetProperty(property, device, &range, &size) == AbOk)
        std::printf("    %-18s %d..%d ms\n", (std::string(property) + " range").c_str(), range.minimumMs,
                    range.maximumMs);
}

// The list is a bare run of records with no count in front, so its length alone says how many
// there are. A partial record at the end is ignored.
void printCaptureDevices(DeviceHandle device) {
    std::vector<uint8_t> bytes;
    if (readBytes("AudioInDeviceList", device, bytes) != AbOk) return;
    std::printf("    capture devices\n");
    for (size_t at = 0; at + sizeof(CaptureDeviceRecord) <= bytes.size(); at += sizeof(CaptureDeviceRecord)) {
        CaptureDeviceRecord record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        // The last byte of the name is forced to zero, so printing stops inside the field even if
        // the name fills it.
        record.name[sizeof record.name - 1] = '\0';
        std::printf("      %3d  %s\n", record.index, record.name);
    }
    CaptureDeviceRecord active;
    unsigned size = sizeof active;
    // The selected device is a property of its own; if it cannot be read, the list stands without
    // that line.
    if (abGetProperty("ActiveAudioInDevice", device, &active, &size) == AbOk) {
        active.name[sizeof active.name - 1] = '\0';
        std::printf("      selected: %s\n", active.name);
    }
}

// The data is a count word followed by AudioPortInfo records. A missing property prints nothing,
// but another failure is shown, for instance when a device is not ready.
void printPorts(DeviceHandle device) {
    std::vector<uint8_t> bytes;
    const AbStatus status = readBytes("PortDescription", device, bytes);
    if (status == AbNoSuchProperty) return;
    if (status != AbOk) {
        std::printf("    ports (%s)\n", statusName(status));
        return;
    }
    const int32_t count = wordAt(bytes, 0);
    std::printf("    ports\n");
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = 4 + sizeof(AudioPortInfo) * static_cast<size_t>(i);
        // The count comes from the data, so the loop also ends at the first record that does not
        // fit in the bytes received. A negative count prints no ports.
        if (at + sizeof(AudioPortInfo) > bytes.size()) break;
        AudioPortInfo port;
        std::memcpy(&port, bytes.data() + at, sizeof port);
        port.name[sizeof port.name - 1] = '\0';
        std::printf("      %-6s %2d  %-8s %-7s  %s\n", port.output ? "out" : "in", port.index,
                    port.active ? "active" : "-", port.enabled ? "enabled" : "-", port.name);
    }
}

// Three words come first: the number of ports, the frames in a block and the rate. Entries of 16
// bytes follow from byte 12.
void printStream(DeviceHandle device) {
    std::vector<uint8_t> bytes;
    if (readBytes("StreamDescription", device, bytes) != AbOk) return;
    const int32_t count = wordAt(bytes, 0);
    std::printf("    stream             %d ports, %d frames a block at %d Hz:", count, wordAt(bytes, 4),
                wordAt(bytes, 8));
    for (int32_t i = 0; i < count; ++i) {
        // Entry 1 begins at byte 28, where a nonzero byte means output, and its port number is the
        // word at byte 36.
        const size_t at = 12 + 16 * static_cast<size_t>(i);
        if (at + 16 > bytes.size()) break;
        std::printf(" %s%d", bytes[at] ? "out" : "in", wordAt(bytes, at + 8));
    }
    std::printf("\n");
}

std::string deviceName(DeviceHandle device) {
    std::vector<uint8_t> bytes;
    if (readBytes("DeviceName", device, bytes) != AbOk || bytes.empty()) return "?";
    // Ends the string inside the buffer whatever the property returned. A name that comes with its
    // own terminator loses nothing.
    bytes.back() = 0;
    return reinterpret_cast<const char*>(bytes.data());
}

// Prints the name and description first, then opens the device if asked, reads the remaining
// properties and closes it again. If opening fails, the reading goes on with what the closed
// device gives.
void listDevice(DeviceHandle device, bool open) {
    std::printf("%3d  %s\n", device, deviceName(device).c_str());
    DeviceDescription description;
    unsigned size = sizeof description;
    if (abGetProperty("DeviceDescription", device, &description, &size) == AbOk)
        std::printf("    %-18s %s, %s\n", "DeviceDescription",
                    description.kind == DeviceKindMidi ? "MIDI" : "audio",
                    driverTypeName(description.driverType));
    bool opened = false;
    // A device that is already acquired is left as it is. Since opened then stays false, it is not
    // released at the end either.
    if (open && abIsAcquired(device) == 0) {
        const AbStatus status = abAcquire(device, true);
        if (status != AbOk) std::printf("    (cannot be opened: %s)\n", statusName(status));
        opened = status == AbOk;
    }
    printRates(device);
    printScalar("SampleRate", device, " Hz");
    printScalar("BufferSize", device, " frames");
    printScalar("InBufferSize", device, " frames");
    printScalar("Latency", device, " ms");
    printLatencyRange("Latency", device);
    printScalar("SetInLatency", device, " ms");
    printLatencyRange("SetInLatency", device);
    printCaptureDevices(device);
    printPorts(device);
    printStream(device);
    // Gives back only what this function acquired itself.
    if (opened) abAcquire(device, false);
}

} // namespace

int main(int argc, char** argv) {
    bool open = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--closed") == 0) {
            open = false;
        } else {
            std::fprintf(stderr, "usage: abls [--closed]\n");
            return 2;
        }
    }
    // The order matters: abInit runs only if gpInit succeeded.
    if (!gpInit(gpVersion, gpBuild) || !abInit(abVersion, abBuild)) {
        std::fprintf(stderr, "abls: the audio layer did not start\n");
        return 1;
    }
    // Both lists below are properties of the device manager, so it is created before they are
    // read.
    abCreateDeviceManager(0x10001, nullptr);
    const std::vector<int32_t> audio = deviceList("AudioDeviceList");
    const std::vector<int32_t> midi = deviceList("MIDIDeviceList");
    std::printf("audio devices: %zu\n", audio.size());
    for (int32_t device : audio)
        listDevice(device, open);
    std::printf("MIDI devices: %zu\n", midi.size());
    for (int32_t device : midi)
        listDevice(device, open);
    // Taken down in the reverse order of the start.
    abDestroyDeviceManager();
    abExit();
    gpExit();
    return 0;
}
