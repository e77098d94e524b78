/*
 * Serves a disc image as a CD drive, both as driver controls and as a SCSI target that decodes
 * command bytes. Audio reads on both roads end in simReadAudio, which counts the read, waits,
 * looks for an injected fault and only then reads the image. The SCSI target remembers the density
 * and block length from MODE SELECT, and its older audio reads depend on them. ImageCdSystem
 * builds a new device at each open, so that setting starts over, while the hooks are shared by
 * pointer and must outlive the devices.
 */
#include "platform/cdrom/SimCdDrive.h"

#include "platform/clock/Sleep.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {

namespace {

uint32_t get16(const uint8_t* p) {
    return uint32_t{p[0]} << 8 | p[1];
}

uint32_t get24(const uint8_t* p) {
    return uint32_t{p[0]} << 16 | get16(p + 1);
}

uint32_t get32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | get24(p + 1);
}

bool faultHits(SimCdHooks* faults, uint32_t lba, uint32_t count) {
    int64_t bad = faults->failLba.load();
    // A read of 10 sectors from 100 covers 100 to 109. The sum is taken in 64 bits so that it
    // cannot wrap, and the default failLba of -1 lies below every read.
    if (bad < int64_t{lba} || bad >= int64_t{lba} + count) return false;
    int32_t left = faults->failuresLeft.load();
    if (left == 0) return false;
    // Only a positive count is used up: 2 makes two reads fail and lets the third through. A
    // negative one stays as it is.
    if (left > 0) faults->failuresLeft.store(left - 1);
    return true;
}

} // namespace

std::vector<ScsiCommand> SimCdHooks::commands() const {
    // The list is copied under the lock, so a test can look at it while the reading thread goes on
    // recording.
    std::lock_guard<std::mutex> hold(lock_);
    return commands_;
}

void SimCdHooks::record(const ScsiCommand& command) {
    std::lock_guard<std::mutex> hold(lock_);
    commands_.push_back(command);
}

bool simReadAudio(const CdImage& image, SimCdHooks* faults, uint32_t lba, uint32_t count, uint8_t* out) {
    if (faults != nullptr) {
        // Counted before the delay and the fault check: a test can see that a read has begun while
        // it still waits, and failed reads count too.
        faults->audioReads.fetch_add(1);
        if (uint32_t delay = faults->readDelayMs.load()) sleepMilliseconds(delay);
        if (faultHits(faults, lba, count)) return false;
    }
    return image.readSectors(lba, count, out);
}

bool SimCdControls::readToc(uint8_t* answer, uint32_t capacity, uint32_t& length) {
    const std::vector<uint8_t>& toc = image_.tocAnswer();
    // A small buffer gets the front of the table and still counts as success; length tells how
    // much was copied.
    length = std::min<uint32_t>(capacity, uint32_t(toc.size()));
    std::memcpy(answer, toc.data(), length);
    return !toc.empty();
}

bool SimCdControls::readAudio(uint32_t lba, uint32_t count, uint8_t* out) {
    return simReadAudio(image_, options_.hooks, lba, count, out);
}

int32_t SimScsiTarget::execute(const ScsiCommand& command, ScsiDirection direction, uint8_t* data,
                               uint32_t length, uint32_t& transferred) {
    transferred = 0;
    // Recorded ahead of the refusal check, so refused and unknown commands appear in the list as
    // well.
    if (options_.hooks != nullptr) options_.hooks->record(command);
    uint8_t opcode = command.bytes[0];
    const std::vector<uint8_t>& refused = options_.refused;
    if (std::find(refused.begin(), refused.end(), opcode) != refused.end()) return scsiFailed;
    bool in = direction == ScsiDirection::In;
    switch (opcode) {
    case 0x00:
        return scsiDone;
    case 0x12:
        return in ? inquiry(data, length, transferred) : scsiFailed;
    case 0x1A:
    case 0x5A:
        return in ? modeSense(command, data, length, transferred) : scsiFailed;
    case 0x15:
        return direction == ScsiDirection::Out ? modeSelect(data, length) : scsiFailed;
    case 0x43:
        // The answer is limited by both the caller's buffer and the allocation length inside the
        // command.
        return in ? answer(image_.tocAnswer(), data, std::min(length, get16(command.bytes + 7)), transferred)
                  : scsiFailed;
    case 0x28:
    case 0xD8:
    case 0xBE:
        return in ? readAudio(command, data, length, transferred) : scsiFailed;
    default:
        return scsiFailed;
    }
}

int32_t SimScsiTarget::answer(const std::vector<uint8_t>& bytes, uint8_t* data, uint32_t length,
                              uint32_t& transferred) {
    if (bytes.empty()) return scsiFailed;
    // A short buffer is no error: 4 bytes asked of an 804-byte table give just its header,
    // scsiDone and transferred 4.
    transferred = std::min<uint32_t>(length, uint32_t(bytes.size()));
    std::memcpy(data, bytes.data(), transferred);
    return scsiDone;
}

int32_t SimScsiTarget::inquiry(uint8_t* data, uint32_t length, uint32_t& transferred) {
    // Filled with blanks because the text fields of an INQUIRY answer are padded with them; the
    // binary bytes at the front are then set one by one.
    std::vector<uint8_t> bytes(inquirySize, ' ');
    bytes[0] = 5; // CD-ROM device
    bytes[1] = 0x80;
    bytes[2] = 2;
    bytes[3] = 2;
    // This length counts the bytes that follow it: 36 - 5 = 31.
    bytes[4] = inquirySize - 5;
    bytes[5] = bytes[6] = bytes[7] = 0;
    // A vendor longer than eight characters is cut; a shorter one keeps the blanks behind it.
    std::memcpy(bytes.data() + 8, options_.vendor.data(), std::min<size_t>(8, options_.vendor.size()));
    std::memcpy(bytes.data() + 16, "SIM CD-ROM", 10);
    return answer(bytes, data, length, transferred);
}

int32_t SimScsiTarget::modeSense(const ScsiCommand& command, uint8_t* data, uint32_t length,
                                 uint32_t& transferred) {
    // The short form answers with the block setting whatever page is asked for. The bytes have the
    // layout modeSelect accepts, so a caller can keep them and send them back later to restore the
    // setting.
    if (command.bytes[0] == 0x1A) {
        std::vector<uint8_t> bytes(blockSettingSize);
        blockSettingParameters(density_, blockLength_, bytes.data());
        return answer(bytes, data, length, transferred);
    }
    if ((command.bytes[2] & 0x3F) != capabilitiesPage || !options_.mmc) return scsiFailed;
    // An 8-byte header without block descriptors, then the 22-byte page. Both lengths leave out
    // the bytes up to and including themselves: 30 - 2 = 28 for the whole, 22 - 2 = 20 for the
    // page.
    std::vector<uint8_t> bytes(8 + 22, 0);
    bytes[1] = uint8_t(bytes.size() - 2);
    bytes[8] = capabilitiesPage;
    bytes[9] = 20;
    bytes[13] = 0x01; // CD-DA commands supported
    return answer(bytes, data, length, transferred);
}

// All checks come before the first store, so a refused setting leaves the old one in force.
int32_t SimScsiTarget::modeSelect(const uint8_t* data, uint32_t length) {
    if (data == nullptr || length < blockSettingSize || data[3] != 8) return scsiFailed;
    uint32_t block = get24(data + 9);
    if (block != 2048 && block != 2352 && block != 2368) return scsiFailed;
    density_ = data[4];
    blockLength_ = block;
    if (options_.hooks != nullptr) options_.hooks->blockLength = block;
    return scsiDone;
}

int32_t SimScsiTarget::readAudio(const ScsiCommand& command, uint8_t* data, uint32_t length,
                                 uint32_t& transferred) {
    uint8_t opcode = command.bytes[0];
    uint32_t lba = get32(command.bytes + 2);
    // The count is taken from where readAudioCommand puts it for each opcode; a change to one
    // needs the same change in the other.
    uint32_t count = opcode == 0x28   ? get16(command.bytes + 7)
                     : opcode == 0xD8 ? get32(command.bytes + 6)
                                      : get24(command.bytes + 6);
    // READ CD always gives 2352-byte audio; the older reads give the block length the drive was set to, and
    // audio only once it is set to an audio length.
    uint32_t block = opcode == 0xBE ? cdRawSectorSize : blockLength_;
    // A newly opened target stands at 2048 and therefore refuses 0x28 and 0xD8 until a MODE SELECT
    // has set 2352 or 2368.
    if (opcode == 0xBE ? (!options_.mmc || command.bytes[9] != 0x10) : block == 2048) return scsiFailed;
    // The product needs 64 bits: 2,000,000 sectors of 2352 bytes are 4,704,000,000, which would
    // wrap in 32. Passing this check also bounds the allocation below and keeps the 32-bit product
    // for transferred exact.
    if (count == 0 || uint64_t{count} * block > length) return scsiFailed;
    // Reading into a separate buffer leaves data untouched when the read fails, and lets the
    // sectors be spaced out afterwards.
    std::vector<uint8_t> raw(size_t{count} * cdRawSectorSize);
    if (!simReadAudio(image_, options_.hooks, lba, count, raw.data())) return scsiFailed;
    for (uint32_t i = 0; i < count; ++i) {
        // With 2368-byte blocks, sector 1 comes from offset 2352 but goes to 2368; the 16 bytes
        // between are filled with 0xEE.
        uint8_t* to = data + size_t{i} * block;
        std::memcpy(to, raw.data() + size_t{i} * cdRawSectorSize, cdRawSectorSize);
        if (block > cdRawSectorSize) std::memset(to + cdRawSectorSize, 0xEE, block - cdRawSectorSize);
    }
    transferred = count * block;
    return scsiDone;
}

void ImageCdSystem::addDrive(char letter, const std::string& image, const SimCdOptions& options) {
    // Keys are upper case, and the two open functions look letters up as given, so they must be
    // passed upper case. The cast is needed because toupper is undefined for negative values.
    // Adding a letter again replaces its entry.
    drives_[char(std::toupper(static_cast<unsigned char>(letter)))] = Entry{image, options};
}

std::vector<char> ImageCdSystem::cdLetters() {
    std::vector<char> letters;
    for (const auto& [letter, entry] : drives_)
        letters.push_back(letter);
    return letters;
}

std::unique_ptr<CdControlDevice> ImageCdSystem::openControls(char letter) {
    auto found = drives_.find(letter);
    // An unknown letter, a road switched off in the options and an image that will not open all
    // give null, with nothing to tell them apart.
    if (found == drives_.end() || !found->second.options.controls) return nullptr;
    auto device = std::make_unique<SimCdControls>(found->second.options);
    if (!device->open(found->second.image)) return nullptr;
    return device;
}

std::unique_ptr<ScsiDevice> ImageCdSystem::openPassThrough(char letter) {
    auto found = drives_.find(letter);
    if (found == drives_.end() || !found->second.options.passThrough) return nullptr;
    auto device = std::make_unique<SimScsiTarget>(found->second.options);
    if (!device->open(found->second.image)) return nullptr;
    return device;
}

} // namespace platform
