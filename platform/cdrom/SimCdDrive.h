#pragma once
// The simulated CD drive: a disc image (CdImage.h) served on both roads, as the CD driver's controls and as
// a SCSI target that answers INQUIRY (with a vendor of the test's choice), MODE SENSE of the MMC
// capabilities page (or not), MODE SENSE/SELECT of the block setting, TEST UNIT READY, READ TOC and the
// audio reads READ(10), 0xD8 and READ CD. Faults (failing reads, slow reads, a road that will not open) are
// injected through SimCdHooks, which tests share with the reading thread and which records the commands.
// ImageCdSystem maps drive letters to images for tests; the default system serves images it finds in the
// drive table the same way (SystemCdDevices.h).

#include "platform/cdrom/CdDevices.h"
#include "platform/cdrom/CdImage.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct SimCdHooks {
    // A read that touches this sector fails (failuresLeft more times; negative: always).
    std::atomic<int64_t> failLba{-1};
    std::atomic<int32_t> failuresLeft{-1};
    // Each audio read waits this long first, so that tests can catch a read in progress.
    std::atomic<uint32_t> readDelayMs{0};
    std::atomic<int32_t> audioReads{0};
    // The block length the drive was last set to.
    std::atomic<uint32_t> blockLength{2048};

    // Every SCSI command received, in order.
    std::vector<ScsiCommand> commands() const;
    void record(const ScsiCommand& command);

private:
    mutable std::mutex lock_;
    std::vector<ScsiCommand> commands_;
};

struct SimCdOptions {
    bool controls = true;
    bool passThrough = true;
    std::string vendor = "SELVANE";
    bool mmc = true;
    // Commands (opcodes) the target refuses, e.g. 0x12 for a drive whose INQUIRY fails.
    std::vector<uint8_t> refused;
    SimCdHooks* hooks = nullptr; // not owned
};

class SimCdControls : public CdControlDevice {
public:
    SimCdControls(const SimCdOptions& options) : options_(options) {}
    bool open(const std::string& image) { return image_.open(image); }

    bool readToc(uint8_t* answer, uint32_t capacity, uint32_t& length) override;
    bool readAudio(uint32_t lba, uint32_t count, uint8_t* out) override;

private:
    SimCdOptions options_;
    CdImage image_;
};

class SimScsiTarget : public ScsiDevice {
public:
    SimScsiTarget(const SimCdOptions& options) : options_(options) {}
    bool open(const std::string& image) { return image_.open(image); }

    int32_t execute(const ScsiCommand& command, ScsiDirection direction, uint8_t* data, uint32_t length,
                    uint32_t& transferred) override;

private:
    int32_t answer(const std::vector<uint8_t>& bytes, uint8_t* data, uint32_t length, uint32_t& transferred);
    int32_t inquiry(uint8_t* data, uint32_t length, uint32_t& transferred);
    int32_t modeSense(const ScsiCommand& command, uint8_t* data, uint32_t length, uint32_t& transferred);
    int32_t modeSelect(const uint8_t* data, uint32_t length);
    int32_t readAudio(const ScsiCommand& command, uint8_t* data, uint32_t length, uint32_t& transferred);

    SimCdOptions options_;
    CdImage image_;
    uint8_t density_ = 0;
    uint32_t blockLength_ = 2048;
};

// Audio reads of the simulated drive, shared by both roads: delay, injected faults, then the image.
bool simReadAudio(const CdImage& image, SimCdHooks* hooks, uint32_t lba, uint32_t count, uint8_t* out);

class ImageCdSystem : public CdDeviceSystem {
public:
    void addDrive(char letter, const std::string& image, const SimCdOptions& options = SimCdOptions());

    std::vector<char> cdLetters() override;
    std::unique_ptr<CdControlDevice> openControls(char letter) override;
    std::unique_ptr<ScsiDevice> openPassThrough(char letter) override;

private:
    struct Entry {
        std::string image;
        SimCdOptions options;
    };
    std::map<char, Entry> drives_;
};

} // namespace platform
