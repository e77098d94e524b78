/*
 * Forwards calls to the one process-wide manager, or through it to the device a handle names. The
 * device calls share their steps: answer at once without a manager, resolve the handle, call the
 * device and return its result. Acquire, prime and writes to audio devices also notify a listener,
 * after the device has acted, so the listener finds the outcome in place. abCreateDeviceManager
 * must come first, and abDestroyDeviceManager brings back the state before it.
 */
#include "ab/src/DeviceFunctions.h"

#include "ab/src/BackendDevice.h"
#include "ab/src/DeviceManager.h"
#include "ab/src/PropertyListeners.h"
#include "ab/src/PropertyRecords.h"

#include <memory>

namespace {

std::unique_ptr<DeviceManager> manager;

} // namespace

DeviceManager* abDeviceManager() {
    return manager.get();
}

AbStatus abCreateDeviceManager(int, void* window) {
    if (manager) return AbAlreadyInitialized;
    // The pointer is assigned only once construction has finished, so a throw leaves no manager
    // and a later call can try again.
    manager = std::make_unique<DeviceManager>(window, makeBackendFamilies());
    return AbOk;
}

AbStatus abDestroyDeviceManager() {
    // reset clears the pointer before deleting, so abDeviceManager already answers null while the
    // devices are being torn down.
    manager.reset();
    return AbOk;
}

AbStatus abGetProperty(const char* name, DeviceHandle device, void* buffer, unsigned* size) {
    if (!manager) return AbOk;
    BackendDevice* d = manager->device(device);
    if (!d) return AbNoSuchDevice;
    return d->getProperty(name, buffer, size);
}

AbStatus abSetProperty(const char* name, DeviceHandle device, const void* buffer, unsigned size) {
    if (!manager) return AbOk;
    BackendDevice* d = manager->device(device);
    if (!d) return AbOk;
    const AbStatus status = d->setProperty(name, buffer, size);
    // The device's status is kept aside and returned unchanged, since the listener has no say in
    // the result.
    if (d->kind() == DeviceKindAudio) callListener(&manager->listeners(), name, device);
    return status;
}

AbStatus abGetPropertyInfo(const char* name, DeviceHandle device, unsigned* size, int* flags) {
    if (!manager) return AbOk;
    BackendDevice* d = manager->device(device);
    if (!d) return AbNoSuchDevice;
    return d->getPropertyInfo(name, size, flags);
}

AbStatus abGetManagerProperty(const char* name, void* buffer, unsigned* size) {
    if (!manager) return AbOk;
    return manager->getProperty(name, buffer, size);
}

AbStatus abGetManagerPropertyInfo(const char* name, unsigned* size, int* flags) {
    if (!manager) return AbOk;
    return manager->getPropertyInfo(name, size, flags);
}

AbStatus abAcquire(DeviceHandle device, bool on) {
    if (!manager) return AbOk;
    BackendDevice* d = manager->device(device);
    if (!d) return AbNoSuchDevice;
    const AbStatus status = d->acquire(on);
    callListener(&manager->listeners(), "Acquire", device);
    return status;
}

AbStatus abIsAcquired(DeviceHandle device) {
    if (!manager) return 0;
    BackendDevice* d = manager->device(device);
    if (!d) return AbNoSuchDevice;
    // The truth value shares its type with the status codes: an unknown handle gives
    // AbNoSuchDevice, not 0, so callers should compare with 1.
    return d->isAcquired() ? 1 : 0;
}

AbStatus abPrime(DeviceHandle device, bool on) {
    if (!manager) return AbOk;
    BackendDevice* d = manager->device(device);
    if (!d) return AbNoSuchDevice;
    const AbStatus status = d->prime(on);
    callListener(&manager->listeners(), "Prime", device);
    return status;
}

AbStatus abIsPrimed(DeviceHandle device) {
    if (!manager) return 0;
    BackendDevice* d = manager->device(device);
    if (!d) return AbNoSuchDevice;
    return d->isPrimed() ? 1 : 0;
}

AbStatus abSendMidi(const MidiEventRecord* record) {
    if (!manager) return AbOk;
    BackendDevice* midi = manager->midiDevice();
    if (!midi) return AbNoSuchDevice;
    return midi->sendMidi(record);
}

AbStatus abSetListener(PropertyListenerFn fn, const char* name, int value, void* object) {
    if (!manager) return AbOk;
    // Keeps a device thread in reportRemoved from reading the table while an entry changes.
    std::lock_guard<std::mutex> hold(manager->listenerLock());
    setListener(manager->listeners(), fn, name, value, object);
    return AbOk;
}

AbStatus abSetMidiInputCallback(MidiInputFn fn) {
    if (!manager) return AbOk;
    manager->setMidiInputFunction(fn);
    return AbOk;
}

AbStatus abSetDeviceCallback(DeviceHandle device, DeviceCallbackFn fn, void* data, void* data2) {
    if (!manager) return AbOk;
    if (BackendDevice* d = manager->device(device)) d->setCallback(fn, data, data2);
    return AbOk;
}
