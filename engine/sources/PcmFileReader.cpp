#include "engine/sources/PcmFileReader.h"

#include <cstring>
#include <new>

PcmFileReader::PcmFileReader(int32_t byteOrder) {
    stream_.setByteOrder(byteOrder);
}

bool PcmFileReader::start(uint64_t dataStart, uint32_t frames, uint32_t frameBytes) {
    if (frames == 0) return false;
    buffer_.reset(new (std::nothrow) uint8_t[framesPerBlock * frameBytes]);
    if (!buffer_) return false;
    dataStart_ = dataStart;
    frameBytes_ = frameBytes;
    frames_ = frames;
    position_ = 0;
    seekPending_ = true;
    open_ = true;
    return true;
}

void PcmFileReader::close() {
    if (stream_.file().isOpen()) stream_.close();
    buffer_.reset();
    frames_ = 0;
    position_ = 0;
    open_ = false;
    seekPending_ = false;
}

int32_t PcmFileReader::seekBlock(int32_t block) {
    int64_t clamped = std::clamp<int64_t>(block, 0, blockCount());
    position_ = static_cast<uint32_t>(std::min<int64_t>(clamped * framesPerBlock, frames_));
    seekPending_ = true;
    return static_cast<int32_t>(position_);
}

// The bytes of the next block's frames and their count, the position moved past them; nullptr at the end.
const uint8_t* PcmFileReader::nextFrames(uint32_t& count) {
    if (!open_ || position_ >= frames_) return nullptr;
    count = std::min(framesPerBlock, frames_ - position_);
    // After a short read the stream is failed; positioning it again also recovers it.
    if (seekPending_ || !stream_.isGood()) {
        stream_.file().seek(int64_t(dataStart_ + uint64_t{position_} * frameBytes_), SeekFromBegin);
        seekPending_ = false;
    }
    size_t wanted = size_t{count} * frameBytes_;
    size_t got = stream_.read(buffer_.get(), wanted);
    // A file cut short plays silence where its data is missing, never the previous block again.
    std::memset(buffer_.get() + got, 0, wanted - got);
    position_ += count;
    return buffer_.get();
}
