#pragma once
// One CD-ROM drive, given by its drive letter, as the audio-CD reader uses it: the table of contents and raw
// audio sectors (2352 bytes, 588 stereo frames of 16-bit samples). It takes the CD driver's controls when
// they answer, else SCSI pass-through with the read command that the drive's vendor needs; the ASPI road of
// the old systems does not exist here (status 2).
// Threads: init, readToc and unload run on one thread while no read is in progress (the CD module sees to
// it); readRange runs on the CD reader thread; the abort flag may be set from any thread at any time.

#include "platform/cdrom/CdDevices.h"
#include "platform/cdrom/CdToc.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

enum CdStatus : int32_t {
    cdOk = 0,
    cdNoAspi = 2,
    cdNoDrives = 5,
    cdAspiSupport = 6,
    cdInquiryFailed = 7,
    cdUnknownLetter = 8,
    cdTocUnreadable = 9, // also a table of contents that does not hold together
    cdNotReady = 10,     // a read before init succeeded, or without a read buffer
};

enum class CdAccessMethod : int32_t { Aspi = 0, PassThrough = 1, DeviceControls = 2 };

// Told of each chunk as it is read: first and end sector (exclusive end of the whole range), the sectors'
// 2352-byte frames. A last call with first == end marks the end of the range.
class CdChunkSink {
public:
    virtual void onChunk(int32_t first, int32_t end, const uint8_t* data, uint32_t bytes) = 0;

protected:
    ~CdChunkSink() = default;
};

class CdDrive {
public:
    static constexpr int32_t attemptsPerChunk = 3;
    static constexpr uint32_t maxSectorsPerRead = 64;

    CdDrive() = default;
    ~CdDrive() { unload(); }
    CdDrive(const CdDrive&) = delete;
    CdDrive& operator=(const CdDrive&) = delete;

    // Status, cdOk when the drive can be read.
    int32_t init(char letter);
    int32_t readToc();
    // Sectors per read command (1 to maxSectorsPerRead) and the read buffer for them.
    bool setSectorsPerRead(uint32_t sectors);
    void setReadRange(int32_t first, int32_t end);
    // Reads the read range in chunks of at most sectorsPerRead, each tried three times. Stops at a chunk that
    // still fails and returns its error (the chunk is not handed on); 0 when all was read or the abort flag
    // stopped the loop.
    int32_t readRange(CdChunkSink& sink);
    // Gives the drive back: the block setting it was given is undone, the device closed.
    void unload();

    void requestAbort() { abort_.store(true, std::memory_order_release); }
    void clearAbort() { abort_.store(false, std::memory_order_release); }
    bool abortRequested() const { return abort_.load(std::memory_order_acquire); }

    int32_t status() const { return status_; }
    char letter() const { return letter_; }
    CdAccessMethod method() const { return method_; }
    bool mmc() const { return mmc_; }
    int32_t readKind() const { return readKind_; }
    int32_t sectorSize() const { return sectorSize_; }
    const CdTrackTable& table() const { return table_; }

private:
    bool tryDeviceControls();
    bool tryPassThrough();
    bool prepareDrive();
    int32_t sendBlockSetting(uint8_t density, uint32_t blockLength);
    void saveBlockSetting();
    int32_t readTocPassThrough();
    int32_t readChunk(int32_t first, uint32_t count);
    int32_t readChunkPassThrough(int32_t first, uint32_t count);

    int32_t status_ = cdNotReady;
    char letter_ = 0;
    char vendor_[9] = {};
    CdAccessMethod method_ = CdAccessMethod::Aspi;
    bool mmc_ = false;
    int32_t readKind_ = 2;
    int32_t sectorSize_ = static_cast<int32_t>(cdRawSectorSize);
    int32_t rangeFirst_ = 0;
    int32_t rangeEnd_ = 0;
    std::atomic<bool> abort_{false};
    uint32_t sectorsPerRead_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    std::unique_ptr<uint8_t[]> sideBuffer_;
    std::unique_ptr<CdControlDevice> controls_;
    std::unique_ptr<ScsiDevice> scsi_;
    // The block setting found before ours was sent, to be put back at unload.
    bool blockSettingSent_ = false;
    uint8_t savedDensity_ = 0;
    uint32_t savedBlockLength_ = 2048;
    CdTrackTable table_;
};

} // namespace platform
