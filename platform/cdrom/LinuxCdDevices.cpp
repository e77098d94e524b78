/*
 * Opens a Linux optical device and serves it either through the CD driver's ioctls or through
 * SG_IO pass-through. Both open functions get a descriptor from openDevice and hand it to a device
 * object, whose FileDescriptor member closes it on destruction. The ioctl side joins the driver's
 * separate table entries into one READ TOC answer; the pass-through side wraps a ScsiCommand in an
 * sg_io_hdr_t and folds several status fields into one result. Neither object keeps state between
 * calls beyond its descriptor.
 */
#include "platform/cdrom/LinuxCdDevices.h"

#include "platform/cdrom/CdToc.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr int openAttempts = 3;
constexpr unsigned passThroughTimeoutMs = 8000;
constexpr unsigned char senseSize = 32;

int openDevice(const std::string& device, int mode) {
    for (int attempt = 0; attempt < openAttempts; ++attempt) {
        // O_NONBLOCK lets the open succeed with no disc in the drive, so a missing disc shows up
        // only in a later call.
        int fd = ::open(device.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return fd;
        // A busy device or an interrupted call is tried again at once, without a pause; another
        // error would only repeat itself.
        if (errno != EBUSY && errno != EINTR) break;
    }
    return -1;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Adds one 8-byte descriptor, with ADR in the high half of its second byte and the control bits in
// the low half: ADR 1 and control 4 (a data track) give 0x14.
void appendEntry(std::vector<uint8_t>& out, const cdrom_tocentry& entry, uint8_t track) {
    out.insert(out.end(),
               {0, uint8_t(entry.cdte_adr << 4 | (entry.cdte_ctrl & 0x0F)), track, 0, 0,
                entry.cdte_addr.msf.minute, entry.cdte_addr.msf.second, entry.cdte_addr.msf.frame});
}

class LinuxCdControls : public CdControlDevice {
public:
    explicit LinuxCdControls(int fd) : fd_(fd) {}

    // The driver hands the table out entry by entry; it is put together again in the READ TOC form.
    bool readToc(uint8_t* answer, uint32_t capacity, uint32_t& length) override {
        cdrom_tochdr header{};
        if (::ioctl(fd_.get(), CDROMREADTOCHDR, &header) != 0) return false;
        if (header.cdth_trk0 < 1 || header.cdth_trk1 < header.cdth_trk0 || header.cdth_trk1 > cdMaxTracks)
            return false;
        std::vector<uint8_t> toc = {0, 0, header.cdth_trk0, header.cdth_trk1};
        // One step past the last track asks for the lead-out: tracks 1 to 12 make 13 requests, the
        // last with CDROM_LEADOUT.
        for (int track = header.cdth_trk0; track <= header.cdth_trk1 + 1; ++track) {
            cdrom_tocentry entry{};
            entry.cdte_track = uint8_t(track > header.cdth_trk1 ? CDROM_LEADOUT : track);
            entry.cdte_format = CDROM_MSF;
            if (::ioctl(fd_.get(), CDROMREADTOCENTRY, &entry) != 0) return false;
            appendEntry(toc, entry, entry.cdte_track);
        }
        // The length field leaves out its own two bytes: 12 tracks and the lead-out take 4 + 13 ×
        // 8 = 108 bytes, stored as 106.
        toc[0] = uint8_t((toc.size() - 2) >> 8);
        toc[1] = uint8_t(toc.size() - 2);
        // A table that does not fit is refused whole, with answer and length left untouched.
        if (toc.size() > capacity) return false;
        std::copy(toc.begin(), toc.end(), answer);
        length = uint32_t(toc.size());
        return true;
    }

    // The driver writes 2352 bytes for each frame, so out must hold count times that.
    bool readAudio(uint32_t lba, uint32_t count, uint8_t* out) override {
        cdrom_read_audio request{};
        request.addr.lba = int(lba);
        request.addr_format = CDROM_LBA;
        request.nframes = int(count);
        request.buf = out;
        return ::ioctl(fd_.get(), CDROMREADAUDIO, &request) == 0;
    }

private:
    FileDescriptor fd_;
};

class LinuxScsiDevice : public ScsiDevice {
public:
    explicit LinuxScsiDevice(int fd) : fd_(fd) {}

    int32_t execute(const ScsiCommand& command, ScsiDirection direction, uint8_t* data, uint32_t length,
                    uint32_t& transferred) override {
        transferred = 0;
        unsigned char cdb[sizeof command.bytes];
        std::copy(command.bytes, command.bytes + sizeof cdb, cdb);
        unsigned char sense[senseSize] = {};
        sg_io_hdr_t io{};
        io.interface_id = 'S';
        io.cmdp = cdb;
        io.cmd_len = command.length;
        io.dxfer_direction = direction == ScsiDirection::In    ? SG_DXFER_FROM_DEV
                             : direction == ScsiDirection::Out ? SG_DXFER_TO_DEV
                                                               : SG_DXFER_NONE;
        io.dxferp = direction == ScsiDirection::None ? nullptr : data;
        io.dxfer_len = direction == ScsiDirection::None ? 0 : length;
        io.sbp = sense;
        io.mx_sb_len = senseSize;
        io.timeout = passThroughTimeoutMs;
        // ENOTTY and EINVAL mean that the device does not take the request, and count as a failed
        // command; other errors reach the caller as their errno value.
        if (::ioctl(fd_.get(), SG_IO, &io) != 0)
            return errno == ENOTTY || errno == EINVAL ? scsiFailed : errno;
        // A successful ioctl says only that the request was carried out. Whether the command
        // itself worked stands in these three fields.
        if (io.status != 0 || io.host_status != 0 || (io.driver_status & 0x0F) != 0) return scsiFailed;
        // resid is the part of the buffer left unused: 804 bytes asked for with 700 left over
        // means 104 moved.
        int moved = int(io.dxfer_len) - io.resid;
        transferred = moved > 0 ? uint32_t(moved) : 0;
        return scsiDone;
    }

private:
    FileDescriptor fd_;
};

} // namespace

std::unique_ptr<CdControlDevice> openLinuxCdControls(const std::string& device) {
    int fd = openDevice(device, O_RDONLY);
    if (fd < 0) return nullptr;
    return std::make_unique<LinuxCdControls>(fd);
}

std::unique_ptr<ScsiDevice> openLinuxScsiDevice(const std::string& device) {
    // MODE SELECT needs write access; reads alone work without it.
    int fd = openDevice(device, O_RDWR);
    if (fd < 0) fd = openDevice(device, O_RDONLY);
    if (fd < 0) return nullptr;
    return std::make_unique<LinuxScsiDevice>(fd);
}

} // namespace platform
