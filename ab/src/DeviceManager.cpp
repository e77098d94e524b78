/*
 * Enumerates the devices of all families once, gives each its handle and the shared ring, listener
 * table and lock, and answers four named read-only properties about them. A property call looks
 * its name up in a table, reaches a handler there and ends in a scan over the device list,
 * filtered by kind. Results follow enumeration order, and none are cached, so the open device is
 * looked for again at each call.
 */
#include "ab/src/DeviceManager.h"

#include "ab/src/BackendDevice.h"
#include "ab/src/MidiEvent.h"
#include "ab/src/PropertyListeners.h"
#include "ab/src/PropertyRecords.h"
#include "ab/src/PropertyTable.h"

#include <cstring>

DeviceManager::DeviceManager(void* window, BackendFamilies families)
    : managerInfo_(std::make_unique<PropertyTable>()), managerGet_(std::make_unique<PropertyTable>()),
      listeners_(std::make_unique<PropertyTable>()), ring_(std::make_unique<MidiEventRing>()),
      window_(window) {
    // These handlers dereference size and flags unchecked: getPropertyInfo and getProperty, which
    // call them, have ruled out null first.
    addProperty("AudioDeviceList", {[this](unsigned* s, int* f) { return infoOfList(DeviceKindAudio, s, f); },
                                    [this](void* b, unsigned* s) { return getList(DeviceKindAudio, b, s); }});
    addProperty("MIDIDeviceList", {[this](unsigned* s, int* f) { return infoOfList(DeviceKindMidi, s, f); },
                                   [this](void* b, unsigned* s) { return getList(DeviceKindMidi, b, s); }});
    addProperty("ActiveAudioDevice",
                {[this](unsigned* s, int* f) { return infoOfActive(DeviceKindAudio, s, f); },
                 [this](void* b, unsigned* s) { return getActive(DeviceKindAudio, b, s); }});
    addProperty("ActiveMIDIDevice",
                {[this](unsigned* s, int* f) { return infoOfActive(DeviceKindMidi, s, f); },
                 [this](void* b, unsigned* s) { return getActive(DeviceKindMidi, b, s); }});

    const EnumerationContext context{window};
    for (const auto& family : families)
        if (family) family->enumerate(context, devices_);
    // Handles are given after all families have enumerated, so they run on across families: two
    // devices from the first and one from the second get 0, 1 and 2.
    for (size_t i = 0; i < devices_.size(); ++i) {
        BackendDevice& device = *devices_[i];
        device.setHandle(static_cast<DeviceHandle>(i));
        device.setRing(ring_.get());
        device.setListenerTable(listeners_.get());
        device.setListenerLock(&listenerLock_);
        if (!midiDevice_ && device.kind() == DeviceKindMidi) {
            midiDevice_ = &device;
            device.setMidiInputFunction(&midiInputFn_);
        }
    }
}

// The devices stop and close themselves before the ring and the tables they point to go.
DeviceManager::~DeviceManager() {
    midiInputFn_.store(nullptr, std::memory_order_release);
    devices_.clear();
    // Done without the listener lock, since the devices that report through the table are already
    // destroyed.
    clearListeners(*listeners_);
}

void DeviceManager::addProperty(const char* name, Handler handler) {
    // Each handler sits in its own allocation because the tables hold its bare address, which must
    // stay put when the vector grows.
    handlers_.push_back(std::make_unique<Handler>(std::move(handler)));
    managerInfo_->insert(name, handlers_.back().get());
    managerGet_->insert(name, handlers_.back().get());
}

BackendDevice* DeviceManager::device(DeviceHandle handle) const {
    for (const auto& device : devices_)
        if (device->handle() == handle) return device.get();
    return nullptr;
}

AbStatus DeviceManager::getPropertyInfo(const char* name, unsigned* size, int* flags) {
    const auto* handler = name ? static_cast<const Handler*>(managerInfo_->find(name)) : nullptr;
    if (!handler) return AbNoSuchProperty;
    // The info handlers write through both pointers, so a caller that wants only one value gets a
    // local dummy for the other.
    unsigned sizeDummy = 0;
    int flagsDummy = 0;
    return handler->info(size ? size : &sizeDummy, flags ? flags : &flagsDummy);
}

AbStatus DeviceManager::getProperty(const char* name, void* buffer, unsigned* size) {
    const auto* handler = name ? static_cast<const Handler*>(managerGet_->find(name)) : nullptr;
    if (!handler) return AbNoSuchProperty;
    // A null buffer passes with size 0, where getList has room for nothing and getActive takes its
    // short-buffer path.
    if (!size || (!buffer && *size != 0)) return AbNotReady;
    return handler->get(buffer, size);
}

int32_t DeviceManager::countOf(int32_t kind) const {
    int32_t n = 0;
    for (const auto& device : devices_)
        if (device->kind() == kind) ++n;
    return n;
}

AbStatus DeviceManager::infoOfList(int32_t kind, unsigned* size, int* flags) const {
    *size = 4u * static_cast<unsigned>(countOf(kind));
    *flags = 0;
    return AbOk;
}

// At most size / 4 handles; a size that asks for more entries than there are devices at all gets nothing.
AbStatus DeviceManager::getList(int32_t kind, void* buffer, const unsigned* size) const {
    const size_t room = *size / 4;
    // With three devices, 12 bytes pass even if only two match the kind, and the last 4 bytes then
    // stay untouched; 16 bytes give AbOk with nothing written.
    if (room > devices_.size()) return AbOk;
    size_t written = 0;
    for (const auto& device : devices_) {
        if (written == room) break;
        if (device->kind() != kind) continue;
        const int32_t handle = device->handle();
        std::memcpy(static_cast<uint8_t*>(buffer) + 4 * written++, &handle, 4);
    }
    return AbOk;
}

const BackendDevice* DeviceManager::firstOpen(int32_t kind) const {
    for (const auto& device : devices_)
        if (device->kind() == kind && device->isAcquired()) return device.get();
    return nullptr;
}

AbStatus DeviceManager::infoOfActive(int32_t kind, unsigned* size, int* flags) const {
    *size = firstOpen(kind) ? 4 : 0;
    *flags = 1;
    return AbOk;
}

AbStatus DeviceManager::getActive(int32_t kind, void* buffer, unsigned* size) const {
    const BackendDevice* open = firstOpen(kind);
    // Size 0 tells the caller that no handle was written, since the status is AbOk either way.
    if (!open || *size < 4) {
        *size = 0;
        return AbOk;
    }
    const int32_t handle = open->handle();
    std::memcpy(buffer, &handle, 4);
    *size = 4;
    return AbOk;
}
