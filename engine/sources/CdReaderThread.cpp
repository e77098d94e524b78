// The CD reader thread: serves the request entries in turn, one whole request at a time.
#include "engine/sources/CdReaderModule.h"

#include "gp/src/Common/ScopedLock.h"

namespace {

class RingFiller : public platform::CdChunkSink {
public:
    void onChunk(int32_t first, int32_t end, const uint8_t* data, uint32_t bytes) override {
        CdReaderModule& module = cdModule();
        ScopedLock hold(module.requestLock);
        if (module.current == nullptr || first == end) return;
        module.currentRing->store(first - module.currentTrackFirst, data,
                                  int32_t(bytes / platform::cdRawSectorSize));
    }
};

bool anyRequest(CdReaderModule& module) {
    ScopedLock hold(module.requestLock);
    for (const CdRequest& entry : module.entries)
        if (entry.source != nullptr) return true;
    return false;
}

// Takes the next request in turn and sets up its read (read: the drive can be read); -1 when there is none.
int32_t takeRequest(CdReaderModule& module, CdRequest& taken, bool& read) {
    ScopedLock hold(module.requestLock);
    for (int32_t step = 0; step < cdSourceSlots; ++step) {
        int32_t index = (module.position + step) % cdSourceSlots;
        CdRequest& entry = module.entries[index];
        if (entry.source == nullptr) continue;
        module.position = (index + 1) % cdSourceSlots;
        taken.source = entry.source;
        taken.ring = entry.ring;
        taken.trackFirst = entry.trackFirst;
        taken.start = entry.start;
        taken.count = entry.count;
        taken.drive = entry.drive;
        entry.source = nullptr;
        CdDriveSlot& drive = module.drives[taken.drive];
        read = drive.hasTable.load();
        if (read) {
            module.current = taken.source;
            module.currentRing = taken.ring;
            module.currentTrackFirst = taken.trackFirst;
            module.currentDrive = taken.drive;
            drive.drive.clearAbort();
            int32_t first = taken.trackFirst + taken.start;
            drive.drive.setReadRange(first, first + taken.count);
        }
        return index;
    }
    return -1;
}

void finishRequest(CdReaderModule& module, int32_t index, const CdRequest& taken, int32_t result) {
    ScopedLock hold(module.requestLock);
    if (module.current == taken.source && module.current != nullptr) {
        if (result == platform::cdOk)
            taken.ring->commit();
        else
            taken.ring->rollback();
    }
    module.current = nullptr;
    module.currentRing = nullptr;
    module.currentDrive = -1;
    // A request filed meanwhile keeps its entry waiting.
    if (module.entries[index].source == nullptr) module.entries[index].done.store(true);
}

// Serves one request; false when there was none.
bool serveNext(CdReaderModule& module) {
    ScopedLock reading(module.readLock);
    CdRequest taken;
    bool read = false;
    int32_t index = takeRequest(module, taken, read);
    if (index < 0) return false;
    int32_t result = platform::cdNotReady;
    if (read) {
        RingFiller filler;
        result = module.drives[taken.drive].drive.readRange(filler);
    }
    finishRequest(module, index, taken, result);
    return true;
}

} // namespace

void CdReaderThread::run() {
    CdReaderModule& module = cdModule();
    while (module.running.load()) {
        // Reset before looking, so that a request filed after the look sets the event again.
        module.wakeUp.reset();
        if (!anyRequest(module)) module.wakeUp.wait();
        while (module.running.load() && serveNext(module)) {
        }
    }
}
