#pragma once
// Where the drive list comes from. The program was designed on a system that hands out drive letters and
// drive types; here a provider makes them up: the Linux provider from the mounts and optical drives of this
// machine (LinuxDrives.h), the table provider from the drive table as SELVANECX_DRIVES sets it (tests), or a
// provider a test installs. Listing may run on any thread; installing a provider is for tests, before use.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The drive types of the original system, so that the drive list keeps its own rules for them.
enum class SystemDriveType : int32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6
};

struct SystemDrive {
    char letter = 'C';
    SystemDriveType type = SystemDriveType::Fixed;
    std::string root; // native: a folder, or for an optical drive its device or disc image

    bool operator==(const SystemDrive&) const = default;
};

class DriveProvider {
public:
    virtual ~DriveProvider() = default;
    // The drives in letter order. A provider that finds the drives itself also brings the drive table
    // (platform/paths/DriveTable.h) up to date, so that paths on a new drive convert at once.
    virtual std::vector<SystemDrive> listDrives() = 0;
};

// The installed provider, else the default one: the table provider when SELVANECX_DRIVES is set, else the
// Linux provider.
DriveProvider& driveProvider();
// Null goes back to the default. The provider stays owned by the caller and must outlive its use.
void setDriveProvider(DriveProvider* provider);

// Lists the drive table as it stands (SELVANECX_DRIVES, or whatever a test put there).
class TableDriveProvider : public DriveProvider {
public:
    std::vector<SystemDrive> listDrives() override;
};

// Whether the drive of that letter holds a readable medium: an optical drive is asked with
// CDROM_DRIVE_STATUS (a disc image counts while it exists), any other drive while its root is a folder.
// A letter the drive table does not know, or a device that cannot be opened, counts as present.
bool driveMediaPresent(char letter);

} // namespace platform
