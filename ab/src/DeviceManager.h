#pragma once
// The one device manager of the process: every audio and MIDI device of every driver family, each with its
// handle, the shared MIDI input ring, the listener table and the MIDI input function. The free device
// functions (DeviceFunctions.h) are its interface; callers hold handles and property names, never devices.
//
// Devices are created when the manager is (enumeration, in the families' order) and destroyed with it;
// none comes or goes in between. Handles are the devices' places in the enumeration (0, 1, ...).
//
// Threads. The control thread (the GUI thread) creates, uses and destroys the manager; listeners run on it,
// except "DeviceRemoved", which a device calls from its own thread when it finds itself gone for good. The
// listener table changes only under the listener lock, which such a report holds; the other tables are not
// locked. The ring is written by the MIDI device's input thread and read by the audio
// device threads (MidiEventRing); the MIDI input function is read by the MIDI input thread at every message.

#include "ab/src/AbStatus.h"
#include "ab/src/BackendFamily.h"
#include "ab/src/DeviceCallbacks.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class BackendDevice;
class MidiEventRing;
class PropertyTable;

class DeviceManager {
public:
    // Enumerates the families' devices. Throws std::bad_alloc.
    DeviceManager(void* window, BackendFamilies families);
    ~DeviceManager();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // The device of a handle, or null.
    BackendDevice* device(DeviceHandle handle) const;
    const DeviceList& devices() const { return devices_; }
    // The MIDI device (the first device of the MIDI kind), or null.
    BackendDevice* midiDevice() const { return midiDevice_; }

    // "AudioDeviceList", "MIDIDeviceList", "ActiveAudioDevice", "ActiveMIDIDevice"; AbNoSuchProperty for
    // another name.
    AbStatus getProperty(const char* name, void* buffer, unsigned* size);
    AbStatus getPropertyInfo(const char* name, unsigned* size, int* flags);

    PropertyTable& listeners() { return *listeners_; }
    // Held while the listener table changes: devices report from their own threads through it.
    std::mutex& listenerLock() { return listenerLock_; }
    void setMidiInputFunction(MidiInputFn fn) { midiInputFn_.store(fn, std::memory_order_release); }
    MidiEventRing& ring() { return *ring_; }
    void* window() const { return window_; }

private:
    struct Handler {
        std::function<AbStatus(unsigned* size, int* flags)> info;
        std::function<AbStatus(void* buffer, unsigned* size)> get;
    };

    void addProperty(const char* name, Handler handler);
    AbStatus infoOfList(int32_t kind, unsigned* size, int* flags) const;
    AbStatus getList(int32_t kind, void* buffer, const unsigned* size) const;
    AbStatus infoOfActive(int32_t kind, unsigned* size, int* flags) const;
    AbStatus getActive(int32_t kind, void* buffer, unsigned* size) const;
    const BackendDevice* firstOpen(int32_t kind) const;
    int32_t countOf(int32_t kind) const;

    std::atomic<MidiInputFn> midiInputFn_{nullptr};
    std::unique_ptr<PropertyTable> managerInfo_;
    std::unique_ptr<PropertyTable> managerGet_;
    std::unique_ptr<PropertyTable> listeners_;
    std::mutex listenerLock_;
    std::vector<std::unique_ptr<Handler>> handlers_;
    std::unique_ptr<MidiEventRing> ring_;
    BackendDevice* midiDevice_ = nullptr;
    void* window_;
    DeviceList devices_;
};
