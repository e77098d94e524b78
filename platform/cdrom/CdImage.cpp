/*
 * Reads raw sectors and a stored READ TOC answer out of a disc image, and builds such images.
 * Opening checks the header, loads the answer and works out where the sectors start and how many
 * there are; a sector read then turns its number into a file offset within those bounds. For
 * writing, a TOC answer is laid out from the track lengths, and header, answer and sectors go into
 * the file one after the other.
 */
#include "platform/cdrom/CdImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char magic[8] = {'S', 'C', 'X', 'C', 'D', 'I', 'M', 'G'};
constexpr uint32_t headerSize = 16;

uint32_t readLe32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void appendLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// pread may deliver less than asked, so the loop goes on until size bytes are in; an end of file
// before that is a failure.
bool readAt(int fd, uint8_t* out, size_t size, uint64_t offset) {
    while (size > 0) {
        ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// 4500 is 60 seconds of 75 frames: 20000 frames become 4:26:50.
void appendDescriptor(std::vector<uint8_t>& out, uint8_t control, uint8_t track, int32_t frames) {
    uint8_t minute = uint8_t(frames / 4500), second = uint8_t(frames / 75 % 60), frame = uint8_t(frames % 75);
    out.insert(out.end(), {0, uint8_t(0x10 | control), track, 0, 0, minute, second, frame});
}

} // namespace

CdImage::~CdImage() {
    close();
}

void CdImage::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    toc_.clear();
    sectors_ = 0;
}

bool CdImage::open(const std::string& native) {
    close();
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    uint8_t header[headerSize];
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && readAt(fd, header, headerSize, 0) &&
              std::memcmp(header, magic, sizeof magic) == 0 && readLe32(header + 8) == cdImageVersion;
    uint32_t tocSize = ok ? readLe32(header + 12) : 0;
    // The limit is checked before the resize, so a broken count cannot ask for a huge buffer; the
    // file size check keeps the subtraction below from wrapping.
    ok = ok && tocSize <= maxTocAnswerSize && uint64_t(info.st_size) >= headerSize + tocSize;
    if (ok) {
        toc_.resize(tocSize);
        ok = readAt(fd, toc_.data(), tocSize, headerSize);
    }
    if (!ok) {
        ::close(fd);
        toc_.clear();
        return false;
    }
    fd_ = fd;
    dataStart_ = headerSize + tocSize;
    // Only whole sectors count: 5000 bytes after the answer give 2 sectors, and the last 296 bytes
    // are ignored.
    uint64_t count = (uint64_t(info.st_size) - dataStart_) / cdRawSectorSize;
    sectors_ = count > UINT32_MAX ? UINT32_MAX : uint32_t(count);
    return true;
}

bool CdImage::readSectors(uint32_t lba, uint32_t count, uint8_t* out) const {
    // Compared by subtraction because lba + count could wrap around in 32 bits.
    if (fd_ < 0 || lba > sectors_ || count > sectors_ - lba) return false;
    return readAt(fd_, out, size_t{count} * cdRawSectorSize, dataStart_ + uint64_t{lba} * cdRawSectorSize);
}

std::vector<uint8_t> makeTocAnswer(const std::vector<CdImageTrack>& tracks) {
    std::vector<uint8_t> out = {0, 0, 1, uint8_t(tracks.size())};
    int32_t frames = cdLeadInFrames;
    for (size_t i = 0; i < tracks.size(); ++i) {
        appendDescriptor(out, tracks[i].data ? 0x04 : 0x00, uint8_t(i + 1), frames);
        frames += int32_t(tracks[i].sectors);
    }
    appendDescriptor(out, 0, 0xAA, frames);
    // The length field does not count its own two bytes: two tracks and the lead-out take 4 + 3 *
    // 8 = 28 bytes, so it states 26.
    size_t length = out.size() - 2;
    out[0] = uint8_t(length >> 8);
    out[1] = uint8_t(length);
    return out;
}

bool writeCdImage(const std::string& native, const std::vector<uint8_t>& tocAnswer, uint32_t sectors,
                  const CdSectorFill& fill) {
    std::vector<uint8_t> header(magic, magic + sizeof magic);
    appendLe32(header, cdImageVersion);
    appendLe32(header, uint32_t(tocAnswer.size()));
    header.insert(header.end(), tocAnswer.begin(), tocAnswer.end());
    std::FILE* file = std::fopen(native.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    uint8_t sector[cdRawSectorSize];
    for (uint32_t lba = 0; ok && lba < sectors; ++lba) {
        std::memset(sector, 0, sizeof sector);
        if (fill) fill(lba, sector);
        ok = std::fwrite(sector, 1, sizeof sector, file) == sizeof sector;
    }
    // fclose comes first so that the file is closed even after a failed write; it also reports
    // errors in writing out the last buffered bytes.
    return std::fclose(file) == 0 && ok;
}

bool writeCdImage(const std::string& native, const std::vector<CdImageTrack>& tracks,
                  const CdSectorFill& fill) {
    uint32_t sectors = 0;
    for (const CdImageTrack& track : tracks)
        sectors += track.sectors;
    return writeCdImage(native, makeTocAnswer(tracks), sectors, fill);
}

} // namespace platform
