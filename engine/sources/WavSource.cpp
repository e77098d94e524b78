#include "engine/sources/WavSource.h"

#include "engine/sources/ChunkId.h"
#include "engine/sources/SourceFormat.h"
#include "engine/sources/StreamLength.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint16_t pcmFormat = 1;

ChunkId readId(BinaryStream& stream) {
    ChunkId id;
    stream.read(id.bytes, 4);
    return id;
}

} // namespace

WavSource::WavSource() {
    stream_.setByteOrder(BinaryStream::littleEndian);
}

int32_t WavSource::bitRate() const {
    if (!open_) return -1;
    uint64_t bits = uint64_t{sampleRate_} * 8 * bytesPerSample_ * (stereo_ ? 2 : 1);
    return static_cast<int32_t>(std::min<uint64_t>(bits, INT32_MAX));
}

float WavSource::msPerBlock() const {
    return sampleRate_ > 0 ? static_cast<float>(1.0 / sampleRate_ * 1024000.0) : 0.0f;
}

bool WavSource::open(const char* path) {
    close();
    if (path == nullptr) return false;
    Path file(path);
    if (!stream_.open(file, FileMode::Read)) return false;
    name_ = file.name();
    int64_t fileLength = streamLength(stream_.file());
    bool riff = readId(stream_).is("RIFF");
    stream_.readUInt32();
    bool wave = readId(stream_).is("WAVE");
    if (fileLength < 12 || !riff || !wave || !stream_.isGood() || !readChunks(fileLength)) {
        close();
        return false;
    }
    return true;
}

// Sizes are unsigned and every chunk moves the walk forward, so a hostile size can end the walk but never
// turn it back; a walk that leaves the file fails.
bool WavSource::readChunks(int64_t fileLength) {
    uint64_t offset = 12;
    bool haveFormat = false;
    while (offset + 8 <= uint64_t(fileLength)) {
        if (!stream_.file().seek(int64_t(offset), SeekFromBegin)) return false;
        ChunkId id = readId(stream_);
        uint32_t size = stream_.readUInt32();
        if (!stream_.isGood()) return false;
        if (id.is("fmt ")) {
            if (!readFormat(size)) return false;
            haveFormat = true;
        } else if (id.is("data")) {
            return haveFormat && takeData(offset + 8, size, fileLength);
        }
        offset = nextChunk(offset + 8, size, fileLength);
    }
    return false;
}

bool WavSource::readFormat(uint32_t size) {
    if (size < 16) return false;
    uint16_t tag = stream_.readUInt16();
    uint16_t channels = stream_.readUInt16();
    uint32_t rate = stream_.readUInt32();
    stream_.readUInt32(); // byte rate
    uint16_t blockAlign = stream_.readUInt16();
    stream_.readUInt16(); // bits: the block align decides the layout
    if (!stream_.isGood() || tag != pcmFormat || (channels != 1 && channels != 2)) return false;
    uint32_t width = blockAlign / channels;
    if (width < 1 || width > 4 || blockAlign != width * channels || !isPlayableRate(rate)) return false;
    sampleRate_ = rate;
    bytesPerSample_ = static_cast<uint8_t>(width);
    stereo_ = channels == 2;
    return true;
}

// A data chunk that claims more than the file holds (an interrupted recording) plays what is there.
bool WavSource::takeData(uint64_t start, uint32_t size, int64_t fileLength) {
    uint64_t present = std::min<uint64_t>(size, uint64_t(fileLength) - std::min<uint64_t>(start, fileLength));
    uint32_t frameBytes = bytesPerSample_ * (stereo_ ? 2u : 1u);
    frames_ = static_cast<uint32_t>(present / frameBytes);
    if (frames_ == 0) return false;
    buffer_.reset(new (std::nothrow) uint8_t[framesPerBlock * frameBytes]);
    if (!buffer_) return false;
    dataStart_ = start;
    position_ = 0;
    seekPending_ = true;
    open_ = true;
    return true;
}

// RIFF pads odd chunks to even sizes, but some writers do not: the padded offset is taken unless only the
// unpadded one holds something that looks like a chunk id.
uint64_t WavSource::nextChunk(uint64_t body, uint32_t size, int64_t fileLength) {
    uint64_t next = body + size;
    if ((size & 1) == 0) return next;
    auto idAt = [&](uint64_t offset) {
        ChunkId id;
        if (offset + 8 <= uint64_t(fileLength) && stream_.file().seek(int64_t(offset), SeekFromBegin))
            id = readId(stream_);
        return id.isPlausible();
    };
    if (!idAt(next + 1) && idAt(next)) return next;
    return next + 1;
}

void WavSource::close() {
    if (stream_.file().isOpen()) stream_.close();
    buffer_.reset();
    name_.clear();
    position_ = 0;
    frames_ = 0;
    open_ = false;
    seekPending_ = false;
}

int32_t WavSource::seekBlock(int32_t block) {
    int64_t clamped = std::clamp<int64_t>(block, 0, blockCount());
    position_ = static_cast<uint32_t>(std::min<int64_t>(clamped * framesPerBlock, frames_));
    seekPending_ = true;
    return static_cast<int32_t>(position_);
}

uint32_t WavSource::readBlock(int16_t* left, int16_t* right) {
    if (!open_ || position_ >= frames_) return 0;
    uint32_t count = std::min(framesPerBlock, frames_ - position_);
    uint32_t frameBytes = bytesPerSample_ * (stereo_ ? 2u : 1u);
    // After a short read the stream is failed; positioning it again also recovers it.
    if (seekPending_ || !stream_.isGood()) {
        stream_.file().seek(int64_t(dataStart_ + uint64_t{position_} * frameBytes), SeekFromBegin);
        seekPending_ = false;
    }
    size_t wanted = size_t{count} * frameBytes;
    size_t got = stream_.read(buffer_.get(), wanted);
    // A file cut short plays silence where its data is missing, never the previous block again.
    std::memset(buffer_.get() + got, 0, wanted - got);
    convert(count, left, right);
    std::fill(left + count, left + framesPerBlock, int16_t{0});
    std::fill(right + count, right + framesPerBlock, int16_t{0});
    position_ += count;
    return count;
}

void WavSource::convert(uint32_t count, int16_t* left, int16_t* right) const {
    const uint8_t* in = buffer_.get();
    uint32_t width = bytesPerSample_;
    auto sample = [width](const uint8_t* bytes) -> int16_t {
        if (width == 1) return static_cast<int16_t>((int(bytes[0]) - 128) * 256);
        return static_cast<int16_t>(bytes[width - 2] | (bytes[width - 1] << 8));
    };
    for (uint32_t i = 0; i < count; ++i) {
        left[i] = sample(in);
        in += width;
        if (stereo_) {
            right[i] = sample(in);
            in += width;
        } else {
            right[i] = left[i];
        }
    }
}
