/*
 * Routes named property calls to the handlers a derived class registered, and carries blocks and
 * MIDI messages to the callbacks set on the device. Registration files each handler in one of
 * three tables; a property call looks its name up there, checks that the device is ready, then
 * runs the handler. The callback words cross threads through release stores and acquire loads, and
 * block and MIDI input callbacks receive the same two words. Settings that reshape a stream go
 * through reopenAround, which drives the derived class's acquire and prime.
 */
#include "ab/src/BackendDevice.h"

#include "ab/src/MidiEvent.h"
#include "ab/src/PropertyListeners.h"
#include "ab/src/PropertyTable.h"

BackendDevice::BackendDevice(int32_t kind)
    : kind_(kind), infoTable_(std::make_unique<PropertyTable>()),
      setTable_(std::make_unique<PropertyTable>()), getTable_(std::make_unique<PropertyTable>()) {}

// The tables go before the handler records they point to.
BackendDevice::~BackendDevice() {
    infoTable_.reset();
    setTable_.reset();
    getTable_.reset();
}

int BackendDevice::sendMidi(const MidiEventRecord*) {
    return 0;
}

int BackendDevice::setListenerTable(PropertyTable* listeners) {
    listeners_ = listeners;
    return 0;
}

void BackendDevice::setCallback(DeviceCallbackFn callback, void* data, void* data2) {
    // The words first: a device thread that sees the new function sees its words too.
    callbackData_.store(data, std::memory_order_release);
    callbackData2_.store(data2, std::memory_order_release);
    callback_.store(callback, std::memory_order_release);
}

void BackendDevice::addInfo(const char* name, InfoHandler handler, Needs needs) {
    // Only the slot that matches the table is filled. A handler filed in the wrong table would be
    // called through an empty std::function, which throws.
    add(infoTable_, name, Handler{std::move(handler), {}, {}, needs});
}

void BackendDevice::addGet(const char* name, GetHandler handler, Needs needs) {
    add(getTable_, name, Handler{{}, std::move(handler), {}, needs});
}

void BackendDevice::addSet(const char* name, SetHandler handler, Needs needs) {
    add(setTable_, name, Handler{{}, {}, std::move(handler), needs});
}

void BackendDevice::add(std::unique_ptr<PropertyTable>& table, const char* name, Handler handler) {
    // Each Handler has its own allocation because the table keeps a raw pointer to it; growth of
    // the vector moves the owning pointers, not the records.
    handlers_.push_back(std::make_unique<Handler>(std::move(handler)));
    table->insert(name, handlers_.back().get());
}

const BackendDevice::Handler* BackendDevice::handlerFor(const std::unique_ptr<PropertyTable>& table,
                                                        const char* name) const {
    return name ? static_cast<const Handler*>(table->find(name)) : nullptr;
}

bool BackendDevice::ready(const Handler& handler) const {
    return handler.needs == Needs::Nothing || isAcquired();
}

AbStatus BackendDevice::getPropertyInfo(const char* name, unsigned* size, int* flag) {
    unsigned sizeDummy = 0;
    int flagDummy = 0;
    if (!size) size = &sizeDummy;
    if (!flag) flag = &flagDummy;
    const Handler* handler = handlerFor(infoTable_, name);
    if (!handler) return AbNoSuchProperty;
    if (!ready(*handler)) {
        *size = 0;
        *flag = 0;
        return AbNotReady;
    }
    return handler->info(size, flag);
}

AbStatus BackendDevice::getProperty(const char* name, void* buffer, unsigned* size) {
    const Handler* handler = handlerFor(getTable_, name);
    if (!handler) return AbNoSuchProperty;
    // A null buffer passes only with *size 0, so a handler must expect that pair.
    if (!size || (!buffer && *size != 0)) return AbNotReady;
    if (!ready(*handler)) {
        *size = 0;
        return AbNotReady;
    }
    return handler->get(buffer, size);
}

AbStatus BackendDevice::setProperty(const char* name, const void* buffer, unsigned size) {
    const Handler* handler = handlerFor(setTable_, name);
    if (!handler) return AbNoSuchProperty;
    if (!ready(*handler)) return AbNotReady;
    return handler->set(buffer, size);
}

void BackendDevice::runCallback(uint32_t nowMs) {
    // Widened before multiplying: 5,000,000 ms gives 5,000,000,000 microseconds, which would wrap
    // in 32 bits.
    if (ring_) ring_->setBlockTime(static_cast<uint64_t>(nowMs) * 1000u);
    block_.ring = ring_;
    // Loaded once, so beforeCallback and afterCallback reach the same watcher even if it is
    // replaced during the block.
    BlockWatcher* watcher = watcher_.load(std::memory_order_acquire);
    if (watcher) watcher->beforeCallback(block_);
    const DeviceCallbackFn callback = callback_.load(std::memory_order_acquire);
    if (callback)
        callback(&block_, 0, callbackData_.load(std::memory_order_acquire),
                 callbackData2_.load(std::memory_order_acquire));
    if (watcher) watcher->afterCallback(block_);
}

void BackendDevice::passMidiInput(const MidiEventRecord* record) {
    const MidiInputFn fn = midiInput_ ? midiInput_->load(std::memory_order_acquire) : nullptr;
    if (fn)
        fn(record, 0, callbackData_.load(std::memory_order_acquire),
           callbackData2_.load(std::memory_order_acquire));
}

void BackendDevice::callListener(const char* name) {
    ::callListener(listeners_, name, handle_);
}

void BackendDevice::reportRemoved() {
    if (!listenerLock_) {
        ::callListener(listeners_, "DeviceRemoved", handle_);
        return;
    }
    // Held while the listener runs, so a listener that called abSetListener from this thread would
    // block on the same mutex.
    std::lock_guard<std::mutex> hold(*listenerLock_);
    ::callListener(listeners_, "DeviceRemoved", handle_);
}

AbStatus BackendDevice::reopenAround(const std::function<AbStatus()>& change) {
    const bool wasPrimed = isPrimed();
    const bool wasAcquired = isAcquired();
    if (wasPrimed) prime(false);
    acquire(false);
    AbStatus status = change();
    if (wasAcquired) {
        // Reopening is tried even when the change failed, and the change's status still wins. If
        // the change succeeds but acquire gives AbNotReady, prime is skipped and AbNotReady is
        // returned.
        const AbStatus opened = acquire(true);
        if (status == AbOk) status = opened;
        if (wasPrimed && opened == AbOk) {
            const AbStatus started = prime(true);
            if (status == AbOk) status = started;
        }
    }
    return status;
}
