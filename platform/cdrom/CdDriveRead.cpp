// The read loop: chunks of raw audio sectors, each tried three times.
#include "platform/cdrom/CdDrive.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

// Call after init, which drops the buffers and settles sectorSize_. A refused count leaves the
// earlier buffers in place.
bool CdDrive::setSectorsPerRead(uint32_t sectors) {
    if (sectors == 0 || sectors > maxSectorsPerRead) return false;
    buffer_ = std::make_unique<uint8_t[]>(size_t{sectors} * cdRawSectorSize);
    sideBuffer_.reset();
    // Sectors longer than 2352 bytes are read here first, and readChunkPassThrough packs their
    // audio into buffer_.
    if (sectorSize_ > int32_t(cdRawSectorSize))
        sideBuffer_ = std::make_unique<uint8_t[]>(size_t{sectors} * uint32_t(sectorSize_));
    sectorsPerRead_ = sectors;
    return true;
}

void CdDrive::setReadRange(int32_t first, int32_t end) {
    rangeFirst_ = first;
    rangeEnd_ = end;
}

int32_t CdDrive::readRange(CdChunkSink& sink) {
    if (abortRequested()) return cdOk;
    if (status_ != cdOk || !buffer_ || rangeFirst_ < 0) return cdNotReady;
    int32_t end = rangeEnd_;
    for (int32_t first = rangeFirst_; first < end;) {
        // The last chunk may be shorter: 100 sectors at 64 a read come as 64 and 36.
        uint32_t count = std::min<uint32_t>(sectorsPerRead_, uint32_t(end - first));
        int32_t result = cdOk;
        for (int32_t attempt = 0; attempt < attemptsPerChunk; ++attempt)
            if ((result = readChunk(first, count)) == cdOk) break;
        // Stale buffer bytes must never pass for audio: a chunk that keeps failing ends the range.
        if (result != cdOk) return result;
        // The chunk just read is dropped and the sink gets no closing call, which sets an aborted
        // range apart from a finished one although both return cdOk.
        if (abortRequested()) return cdOk;
        sink.onChunk(first, end, buffer_.get(), count * cdRawSectorSize);
        first += int32_t(count);
    }
    sink.onChunk(end, end, buffer_.get(), 0);
    return cdOk;
}

int32_t CdDrive::readChunk(int32_t first, uint32_t count) {
    if (method_ == CdAccessMethod::DeviceControls && controls_)
        return controls_->readAudio(uint32_t(first), count, buffer_.get()) ? cdOk : scsiFailed;
    if (method_ == CdAccessMethod::PassThrough && scsi_) return readChunkPassThrough(first, count);
    return cdNotReady;
}

int32_t CdDrive::readChunkPassThrough(int32_t first, uint32_t count) {
    uint32_t block = uint32_t(sectorSize_);
    uint8_t* target = sideBuffer_ ? sideBuffer_.get() : buffer_.get();
    uint32_t moved = 0;
    int32_t result = scsi_->execute(readAudioCommand(readKind_, uint32_t(first), count), ScsiDirection::In,
                                    target, count * block, moved);
    if (result != scsiDone) return result;
    // A short transfer would leave old bytes at the end of the buffer, so it counts as a failed
    // attempt.
    if (moved < count * block) return scsiFailed;
    // Keeps the first 2352 bytes of each block: with blocks of 2368 bytes, sector 1 moves from
    // offset 2368 to 2352.
    if (sideBuffer_)
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(buffer_.get() + size_t{i} * cdRawSectorSize, target + size_t{i} * block,
                        cdRawSectorSize);
    return cdOk;
}

} // namespace platform
