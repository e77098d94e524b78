#pragma once
// The disc image behind the simulated CD drive: what a drive would answer to READ TOC, then the raw audio
// sectors. Layout, integers little-endian:
//   "SCXCDIMG", uint32 version 1, uint32 n (at most 804), n bytes of the READ TOC answer (format 0, MSF),
//   then raw sectors of 2352 bytes, sector 0 (00:02:00) first, up to the end of the file.
// Tests and tools write images with writeCdImage. An open image belongs to one thread at a time.

#include "platform/cdrom/CdToc.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

constexpr uint32_t cdImageVersion = 1;

class CdImage {
public:
    CdImage() = default;
    ~CdImage();
    CdImage(const CdImage&) = delete;
    CdImage& operator=(const CdImage&) = delete;

    // False for a file that is missing, unreadable or no image of this layout.
    bool open(const std::string& native);
    void close();

    const std::vector<uint8_t>& tocAnswer() const { return toc_; }
    uint32_t sectorCount() const { return sectors_; }
    // False when a sector lies beyond the image or the file cannot be read.
    bool readSectors(uint32_t lba, uint32_t count, uint8_t* out) const;

private:
    int fd_ = -1;
    std::vector<uint8_t> toc_;
    uint64_t dataStart_ = 0;
    uint32_t sectors_ = 0;
};

struct CdImageTrack {
    uint32_t sectors = 0;
    bool data = false;
};

// The READ TOC answer of a disc whose tracks follow each other from 00:02:00.
std::vector<uint8_t> makeTocAnswer(const std::vector<CdImageTrack>& tracks);

// fill writes the 2352 bytes of one sector.
using CdSectorFill = std::function<void(uint32_t lba, uint8_t* sector)>;

// An image with the given TOC answer (taken as it stands, so tests can hand in broken ones) and sectors.
bool writeCdImage(const std::string& native, const std::vector<uint8_t>& tocAnswer, uint32_t sectors,
                  const CdSectorFill& fill);
// An image of the tracks with a matching TOC.
bool writeCdImage(const std::string& native, const std::vector<CdImageTrack>& tracks,
                  const CdSectorFill& fill);

} // namespace platform
