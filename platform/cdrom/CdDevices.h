#pragma once
// The two roads to an optical drive that the CD layer takes, and where drives come from. The device-control
// road asks the system's CD driver for the table of contents and for raw audio sectors; the pass-through
// road sends the drive SCSI commands itself. On Linux they are the CD ioctls and SG_IO on /dev/srN; a drive
// whose root in the drive table is a disc image (CdImage.h) is served by the simulated drive instead.
// A device object belongs to the one CdDrive that opened it; the system object may be asked from any thread.
// Installing a system is for tests, before use.

#include "platform/cdrom/ScsiCommands.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class CdControlDevice {
public:
    virtual ~CdControlDevice() = default;
    // The table of contents in the form of a READ TOC answer (format 0, MSF); false when the drive gave none.
    virtual bool readToc(uint8_t* answer, uint32_t capacity, uint32_t& length) = 0;
    // count raw sectors of 2352 bytes from lba into out.
    virtual bool readAudio(uint32_t lba, uint32_t count, uint8_t* out) = 0;
};

enum class ScsiDirection { None, In, Out };

// The result of a pass-through request: 1 done, 4 the drive answered with a status other than GOOD (or the
// request is not supported); any other value is a system error number.
constexpr int32_t scsiDone = 1;
constexpr int32_t scsiFailed = 4;

class ScsiDevice {
public:
    virtual ~ScsiDevice() = default;
    // Sends the command with a data phase of length bytes in the given direction; transferred gets the bytes
    // that actually moved (at most length).
    virtual int32_t execute(const ScsiCommand& command, ScsiDirection direction, uint8_t* data,
                            uint32_t length, uint32_t& transferred) = 0;
};

class CdDeviceSystem {
public:
    virtual ~CdDeviceSystem() = default;
    // The letters of the CD-ROM drives, upper case, in letter order.
    virtual std::vector<char> cdLetters() = 0;
    // Null when the drive cannot be opened on that road.
    virtual std::unique_ptr<CdControlDevice> openControls(char letter) = 0;
    virtual std::unique_ptr<ScsiDevice> openPassThrough(char letter) = 0;
};

// The installed system, else the one that follows the drive table (SystemCdDevices.h).
CdDeviceSystem& cdDeviceSystem();
// Null goes back to the default. The object stays the caller's and must outlive its use.
void setCdDeviceSystem(CdDeviceSystem* system);

} // namespace platform
