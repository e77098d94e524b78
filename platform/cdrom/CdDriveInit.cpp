// Finding the road to a drive, preparing it, its table of contents and giving it back.
#include "platform/cdrom/CdDrive.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {

namespace {

bool listed(const std::vector<char>& letters, char letter) {
    return std::find(letters.begin(), letters.end(), letter) != letters.end();
}

// Most significant byte first, as SCSI fields are laid out: 00 08 00 gives 2048.
uint32_t get24(const uint8_t* p) {
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

} // namespace

// The device controls are tried first, then pass-through, and the first road that works sets
// method_. A letter that is not listed ends in cdNoAspi just like a drive that fails on both
// roads. Success leaves the track table empty and no read buffer, so readToc and setSectorsPerRead
// have to follow.
int32_t CdDrive::init(char letter) {
    unload();
    letter_ = char(std::toupper(static_cast<unsigned char>(letter)));
    std::memset(vendor_, 0, sizeof vendor_);
    mmc_ = false;
    readKind_ = 2;
    sectorSize_ = int32_t(cdRawSectorSize);
    rangeFirst_ = rangeEnd_ = 0;
    clearAbort();
    table_ = CdTrackTable();

    std::vector<char> letters = cdDeviceSystem().cdLetters();
    if (letters.empty()) return status_ = cdNoDrives;
    if (listed(letters, letter_) && tryDeviceControls()) return status_ = cdOk;
    if (listed(letters, letter_) && tryPassThrough()) return status_ = cdOk;
    method_ = CdAccessMethod::Aspi;
    return status_ = cdNoAspi;
}

// Opening the device is not enough: a table of contents must come back too. The answer is only a
// probe and is dropped; a drive that gives none is left to pass-through.
bool CdDrive::tryDeviceControls() {
    controls_ = cdDeviceSystem().openControls(letter_);
    uint8_t answer[maxTocAnswerSize];
    uint32_t length = 0;
    if (controls_ && controls_->readToc(answer, sizeof answer, length)) {
        method_ = CdAccessMethod::DeviceControls;
        return true;
    }
    controls_.reset();
    return false;
}

bool CdDrive::tryPassThrough() {
    scsi_ = cdDeviceSystem().openPassThrough(letter_);
    if (scsi_ && prepareDrive()) {
        method_ = CdAccessMethod::PassThrough;
        return true;
    }
    scsi_.reset();
    return false;
}

bool CdDrive::prepareDrive() {
    uint8_t answer[inquirySize] = {};
    uint32_t moved = 0;
    // The vendor name ends at byte 15 of an INQUIRY answer, so fewer than 16 bytes cannot identify
    // the drive.
    if (scsi_->execute(inquiryCommand(), ScsiDirection::In, answer, sizeof answer, moved) != scsiDone ||
        moved < 16)
        return false;
    inquiryVendor(answer, vendor_);
    uint8_t page[64];
    mmc_ = scsi_->execute(modeSense10Command(capabilitiesPage, sizeof page), ScsiDirection::In, page,
                          sizeof page, moved) == scsiDone;
    CdReadKind kind = readKindOf(vendor_, mmc_);
    readKind_ = kind.kind;
    sectorSize_ = kind.sectorSize;
    // Only the older reads depend on the block setting; an MMC drive is left as the system set it.
    if (needsBlockSetting(readKind_)) {
        saveBlockSetting();
        uint8_t density = 0;
        uint32_t blockLength = 0;
        defaultBlockSetting(vendor_, density, blockLength);
        sendBlockSetting(density, blockLength);
    }
    return true;
}

void CdDrive::saveBlockSetting() {
    // After ours has been sent the drive would report it back, and the setting to restore would be
    // lost.
    if (blockSettingSent_) return;
    uint8_t answer[blockSettingSize] = {};
    uint32_t moved = 0;
    // The block descriptor follows a 4-byte header whose byte 3 gives its length: density in byte
    // 4, block length in bytes 9 to 11. A shorter descriptor cannot supply both.
    if (scsi_->execute(blockSettingSenseCommand(), ScsiDirection::In, answer, sizeof answer, moved) ==
            scsiDone &&
        moved >= blockSettingSize && answer[3] >= 8) {
        savedDensity_ = answer[4];
        savedBlockLength_ = get24(answer + 9);
    } else {
        savedDensity_ = 0;
        savedBlockLength_ = 2048;
    }
}

int32_t CdDrive::sendBlockSetting(uint8_t density, uint32_t blockLength) {
    uint8_t parameters[blockSettingSize];
    blockSettingParameters(density, blockLength, parameters);
    uint32_t moved = 0;
    int32_t result =
        scsi_->execute(blockSettingCommand(), ScsiDirection::Out, parameters, sizeof parameters, moved);
    // A failed send leaves the flag as it was, so unload restores only when some send got through.
    if (result == scsiDone) blockSettingSent_ = true;
    return result;
}

// The result replaces status_, so after a failure readRange refuses with cdNotReady until a later
// call succeeds.
int32_t CdDrive::readToc() {
    table_ = CdTrackTable();
    uint8_t answer[maxTocAnswerSize] = {};
    uint32_t length = 0;
    bool read = false;
    if (method_ == CdAccessMethod::DeviceControls && controls_) {
        read = controls_->readToc(answer, sizeof answer, length);
    } else if (method_ == CdAccessMethod::PassThrough && scsi_) {
        if (needsBlockSetting(readKind_)) {
            uint8_t density = 0;
            uint32_t blockLength = 0;
            defaultBlockSetting(vendor_, density, blockLength);
            sendBlockSetting(density, blockLength);
        }
        read = scsi_->execute(readTocCommand(tocAnswerSize), ScsiDirection::In, answer, tocAnswerSize,
                              length) == scsiDone;
    }
    // parseToc reads up to the size it is given, so a reported length beyond the buffer is cut.
    length = std::min<uint32_t>(length, sizeof answer);
    return status_ = read && parseToc(answer, length, table_) ? cdOk : cdTocUnreadable;
}

void CdDrive::unload() {
    // Sent while the device is still open. A successful send sets blockSettingSent_ again, which
    // is why the flag is cleared after it.
    if (scsi_ && blockSettingSent_) sendBlockSetting(savedDensity_, savedBlockLength_);
    blockSettingSent_ = false;
    scsi_.reset();
    controls_.reset();
    buffer_.reset();
    sideBuffer_.reset();
    sectorsPerRead_ = 0;
    status_ = cdNotReady;
}

} // namespace platform
