#pragma once
// The base of every device object of the audio layer, whatever driver family stands behind it. The device
// manager creates one object per device when it enumerates, gives it its handle, the shared MIDI input ring
// and the manager's listener table, and calls it on behalf of the device functions: open and close (acquire),
// start and stop streaming (prime), and read, describe or change named properties.
//
// Streaming. An audio back-end fills its AudioIoBlock for every period on its own thread (32-bit float
// samples in -1..1, one buffer a port, with the port numbers) and ends the period with runCallback, which
// stamps the ring's block time and calls the block callback as callback(&block, 0, data, data2).
//
// Properties. Each device answers the names it registers in its three tables (info, get, set); a name
// without a handler in the table of the operation gives AbNoSuchProperty. Handlers registered as needing
// the device acquired answer AbNotReady while it is closed (info and get then report size 0 and flag 0).
// The common rules that all audio back-ends share are in DeviceProperties.h.
//
// Threads. The control thread (the device functions' caller) constructs, acquires, primes, sets callbacks
// and properties and destroys; the device's own thread runs the block path and reads the callback words; the
// MIDI device's input thread writes the ring and calls the MIDI input function; a device thread reports a
// device that is gone (reportRemoved) through the listener table. The callback words are
// published with release stores, so a callback set before prime is seen complete by the device thread. The
// device owns its block and buffers and its handler tables; ring and listener table are the manager's.
// A derived class's destructor stops and closes the device (the base cannot call down into it).

#include "ab/src/AbStatus.h"
#include "ab/src/AudioIoBlock.h"
#include "ab/src/DeviceCallbacks.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MidiEventRing;
class PropertyTable;
struct MidiEventRecord;

// Looks at a device's blocks on the device thread, just before and just after each callback: how the
// simulated sound cards let tests feed what a capture device hears and see what the device plays.
class BlockWatcher {
public:
    virtual ~BlockWatcher() = default;
    virtual void beforeCallback(AudioIoBlock& block) = 0;
    virtual void afterCallback(const AudioIoBlock& block) = 0;
};

class BackendDevice {
public:
    explicit BackendDevice(int32_t kind);
    virtual ~BackendDevice();
    BackendDevice(const BackendDevice&) = delete;
    BackendDevice& operator=(const BackendDevice&) = delete;

    // The MIDI device sends the record's message; audio back-ends do nothing and answer 0.
    virtual int sendMidi(const MidiEventRecord* record);
    // Opens (true) or closes (false) the driver.
    virtual AbStatus acquire(bool on) = 0;
    virtual bool isAcquired() const = 0;
    // Starts (true) or stops (false) streaming.
    virtual AbStatus prime(bool on) = 0;
    virtual bool isPrimed() const = 0;
    // The property operations: through the device's handler tables.
    virtual AbStatus getPropertyInfo(const char* name, unsigned* size, int* flag);
    virtual AbStatus setProperty(const char* name, const void* buffer, unsigned size);
    virtual AbStatus getProperty(const char* name, void* buffer, unsigned* size);

    // The manager's wiring.
    int setListenerTable(PropertyTable* listeners);
    // The lock under which the manager changes its listener table, so that a device thread may report
    // through it (null: none).
    void setListenerLock(std::mutex* lock) { listenerLock_ = lock; }
    void setHandle(DeviceHandle handle) { handle_ = handle; }
    void setRing(MidiEventRing* ring) { ring_ = ring; }
    // The block callback and its two words; called on the control thread, seen by the device thread.
    void setCallback(DeviceCallbackFn callback, void* data, void* data2);
    // The MIDI device reads the manager's current MIDI input function from this slot at every message.
    void setMidiInputFunction(const std::atomic<MidiInputFn>* slot) { midiInput_ = slot; }

    // The watcher of the blocks (null: none); not owned. Set on the control thread, before prime or while
    // the blocks are held still.
    void setBlockWatcher(BlockWatcher* watcher) { watcher_.store(watcher, std::memory_order_release); }
    // The block of the running stream, as prime laid it out (the control thread, for tests and tools).
    const AudioIoBlock& ioBlock() const { return block_; }

    DeviceHandle handle() const { return handle_; }
    int32_t kind() const { return kind_; }
    MidiEventRing* ring() const { return ring_; }

protected:
    using InfoHandler = std::function<AbStatus(unsigned* size, int* flag)>;
    using GetHandler = std::function<AbStatus(void* buffer, unsigned* size)>;
    using SetHandler = std::function<AbStatus(const void* buffer, unsigned size)>;

    enum class Needs { Nothing, Acquired };

    // Registration, from the derived constructor. A name is a literal (the tables keep the pointer).
    void addInfo(const char* name, InfoHandler handler, Needs needs = Needs::Acquired);
    void addGet(const char* name, GetHandler handler, Needs needs = Needs::Acquired);
    void addSet(const char* name, SetHandler handler, Needs needs = Needs::Acquired);

    // The end of a period (device thread): the ring's block time becomes nowMs x 1000 microseconds and the
    // block carries the ring; then the callback, when one is set, gets the block.
    void runCallback(uint32_t nowMs);
    // The MIDI device's hand-over of one incoming message (MIDI input thread): the manager's MIDI input
    // function, when one is set, gets the record with this device's callback words.
    void passMidiInput(const MidiEventRecord* record);
    // The listener registered for the name, when there is one, with this device's handle.
    void callListener(const char* name);
    // From the device's own thread, once: the device is gone for good (unplugged). The "DeviceRemoved"
    // listener is called with this device's handle, on this thread, under the manager's listener lock.
    void reportRemoved();
    // Stops a primed device, closes it, makes the change and opens and restarts the device as it was: the
    // rule of the setters that reshape the stream. Only a device that was open is opened again. The first
    // failure is returned: the change's, else the reopening's or the restart's (the device is then left
    // closed or stopped).
    AbStatus reopenAround(const std::function<AbStatus()>& change);

    AudioIoBlock block_;

private:
    struct Handler {
        InfoHandler info;
        GetHandler get;
        SetHandler set;
        Needs needs;
    };

    void add(std::unique_ptr<PropertyTable>& table, const char* name, Handler handler);
    const Handler* handlerFor(const std::unique_ptr<PropertyTable>& table, const char* name) const;
    bool ready(const Handler& handler) const;

    DeviceHandle handle_ = 0;
    MidiEventRing* ring_ = nullptr;
    std::atomic<DeviceCallbackFn> callback_{nullptr};
    std::atomic<void*> callbackData2_{nullptr};
    std::atomic<void*> callbackData_{nullptr};
    std::atomic<BlockWatcher*> watcher_{nullptr};
    PropertyTable* listeners_ = nullptr;
    std::mutex* listenerLock_ = nullptr;
    const int32_t kind_;
    const std::atomic<MidiInputFn>* midiInput_ = nullptr;

    std::unique_ptr<PropertyTable> infoTable_;
    std::unique_ptr<PropertyTable> setTable_;
    std::unique_ptr<PropertyTable> getTable_;
    std::vector<std::unique_ptr<Handler>> handlers_;
};
