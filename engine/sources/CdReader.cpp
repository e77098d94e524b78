// Start and stop of the CD layer, the drive slots and the drives' tables of contents.
#include "engine/sources/CdReader.h"

#include "engine/sources/CdReaderModule.h"
#include "gp/src/Common/ScopedLock.h"

#include <cctype>

namespace {

constexpr uint32_t sectorsPerRead = 16;

bool validSlot(int32_t slot) {
    return slot >= 0 && slot < cdDriveSlots;
}

// Hands the drive back once no read can be running on it. Requests for it are dropped and their rings
// rolled back, so that the sources ask again once the drive is open anew.
void releaseDriveSlot(int32_t slot) {
    CdReaderModule& module = cdModule();
    CdDriveSlot& drive = module.drives[slot];
    if (!drive.hasTable.load() || !module.requestLock.isCreated()) return;
    {
        ScopedLock hold(module.requestLock);
        drive.hasTable.store(false);
        drive.drive.requestAbort();
        if (module.currentDrive == slot && module.current != nullptr) cdAbortCurrentLocked(module.current);
        for (CdRequest& entry : module.entries) {
            if (entry.source == nullptr || entry.drive != slot) continue;
            entry.ring->rollback();
            entry.source = nullptr;
            entry.done.store(true);
        }
    }
    ScopedLock reading(module.readLock);
    drive.drive.unload();
}

} // namespace

CdReaderModule& cdModule() {
    static CdReaderModule* module = new CdReaderModule;
    return *module;
}

int32_t msfToFrames(int32_t packed) {
    return platform::unpackMsf(packed);
}

int32_t cdDriveSlotOf(const char* driveText) {
    if (driveText == nullptr || driveText[0] == '\0') return -1;
    char letter = char(std::toupper(static_cast<unsigned char>(driveText[0])));
    for (int32_t slot = 0; slot < cdDriveSlots; ++slot)
        if (cdModule().drives[slot].letter.load() == letter) return slot;
    return -1;
}

bool startCdReader() {
    CdReaderModule& module = cdModule();
    if (module.running.load()) return false;
    if (!module.wakeUp.isCreated() && !module.wakeUp.create(EventReset::Manual)) return false;
    if (!module.readLock.create() || !module.requestLock.create()) return false;
    for (CdRequest& entry : module.entries) {
        entry.source = nullptr;
        entry.done.store(true);
    }
    module.wakeUp.reset();
    module.running.store(true);
    if (module.thread.start()) return true;
    module.running.store(false);
    return false;
}

void stopCdReader() {
    CdReaderModule& module = cdModule();
    if (!module.running.load()) return;
    for (int32_t slot = 0; slot < cdDriveSlots; ++slot) {
        releaseDriveSlot(slot);
        module.drives[slot].letter.store(0);
    }
    module.running.store(false);
    module.wakeUp.set();
    module.thread.join();
    module.thread.closeHandle();
}

void setCdDriveLetter(int32_t slot, const char* letter) {
    if (!validSlot(slot)) return;
    releaseDriveSlot(slot);
    char upper = letter != nullptr ? char(std::toupper(static_cast<unsigned char>(letter[0]))) : 0;
    cdModule().drives[slot].letter.store(upper);
}

int32_t cdOpenDrive(const char* driveText, bool reopen) {
    int32_t slot = cdDriveSlotOf(driveText);
    CdReaderModule& module = cdModule();
    if (slot < 0 || !module.running.load()) return 0;
    if (reopen) releaseDriveSlot(slot);
    CdDriveSlot& drive = module.drives[slot];
    if (drive.hasTable.load()) return drive.drive.table().count;

    // No read touches a drive without a table, so it is set up without the locks.
    platform::CdDrive& cd = drive.drive;
    if (cd.init(drive.letter.load()) != platform::cdOk || cd.readToc() != platform::cdOk ||
        cd.table().count == 0 || !cd.setSectorsPerRead(sectorsPerRead)) {
        cd.unload();
        return 0;
    }
    ScopedLock hold(module.requestLock);
    drive.hasTable.store(true);
    return cd.table().count;
}

void cdReleaseDrive(const char* driveText) {
    int32_t slot = cdDriveSlotOf(driveText);
    if (slot >= 0) releaseDriveSlot(slot);
}

bool cdTrackLength(const char* driveText, int32_t index, int32_t* seconds) {
    int32_t slot = cdDriveSlotOf(driveText);
    if (slot < 0 || seconds == nullptr || !cdModule().drives[slot].hasTable.load()) return false;
    const platform::CdTrackTable& table = cdModule().drives[slot].drive.table();
    // A data track has no length: it is no audio track and cannot be played.
    if (index < 0 || index >= table.count || table.length[index] == 0) return false;
    *seconds = int32_t(double(msfToFrames(table.length[index])) * 588.0 / 44100.0 + 0.5);
    return true;
}
