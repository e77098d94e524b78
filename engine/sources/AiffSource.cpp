#include "engine/sources/AiffSource.h"

#include "engine/sources/ChunkId.h"
#include "engine/sources/ExtendedFloat.h"
#include "engine/sources/SourceFormat.h"
#include "engine/sources/StreamLength.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

ChunkId readId(BinaryStream& stream) {
    ChunkId id;
    stream.read(id.bytes, 4);
    return id;
}

uint64_t padded(uint32_t size) {
    return uint64_t{size} + (size & 1);
}

} // namespace

AiffSource::AiffSource() {
    stream_.setByteOrder(BinaryStream::bigEndian);
}

int32_t AiffSource::bitRate() const {
    if (!open_) return -1;
    return static_cast<int32_t>(uint64_t{sampleRate_} * uint32_t(channels_) * bitsPerSample_);
}

float AiffSource::msPerBlock() const {
    return sampleRate_ > 0 ? static_cast<float>(1.0 / sampleRate_ * 1024000.0) : 0.0f;
}

bool AiffSource::open(const char* path) {
    close();
    if (path == nullptr || !stream_.open(Path(path), FileMode::Read)) return false;
    int64_t fileLength = streamLength(stream_.file());
    if (fileLength < 12 || !findForm(fileLength) || !readSoundData(fileLength)) {
        close();
        return false;
    }
    return true;
}

// The form may follow other top-level chunks; a size with its top bit set ends the search.
bool AiffSource::findForm(int64_t fileLength) {
    uint64_t offset = 0;
    while (offset + 12 <= uint64_t(fileLength) && stream_.file().seek(int64_t(offset), SeekFromBegin)) {
        ChunkId id = readId(stream_);
        uint32_t size = stream_.readUInt32();
        ChunkId form = readId(stream_);
        if (!stream_.isGood() || (size & 0x80000000u) != 0) return false;
        bool aiff = form.is("AIFF");
        if (id.is("FORM") && (aiff || form.is("AIFC"))) {
            formData_ = offset + 12;
            formEnd_ = std::min<uint64_t>(offset + 8 + size, uint64_t(fileLength));
            return readCommon(!aiff);
        }
        offset += 8 + padded(size);
    }
    return false;
}

bool AiffSource::findChunk(const char* wanted, Chunk& chunk) {
    uint64_t offset = formData_;
    while (offset + 8 <= formEnd_ && stream_.file().seek(int64_t(offset), SeekFromBegin)) {
        ChunkId id = readId(stream_);
        uint32_t size = stream_.readUInt32();
        if (!stream_.isGood() || (size & 0x80000000u) != 0) return false;
        if (id.is(wanted)) {
            chunk = {offset + 8, size};
            return true;
        }
        offset += 8 + padded(size);
    }
    return false;
}

bool AiffSource::readCommon(bool compressed) {
    Chunk common;
    if (!findChunk("COMM", common) || common.size < 18 || (compressed && common.size < 22)) return false;
    uint16_t channels = stream_.readUInt16();
    uint32_t frames = stream_.readUInt32();
    uint16_t bits = stream_.readUInt16();
    uint8_t rate[10] = {};
    stream_.read(rate, sizeof rate);
    sampleOrder_ = BinaryStream::bigEndian;
    if (compressed) {
        // The compression name that follows is for people; the type alone decides.
        ChunkId type = readId(stream_);
        if (type.is("sowt"))
            sampleOrder_ = BinaryStream::littleEndian;
        else if (!type.is("NONE"))
            return false;
    }
    uint32_t sampleRate = extendedToUInt32(rate);
    if (!stream_.isGood() || (channels != 1 && channels != 2) || (bits != 8 && bits != 16 && bits != 24) ||
        !isPlayableRate(sampleRate))
        return false;
    channels_ = channels;
    frames_ = frames;
    bitsPerSample_ = static_cast<uint8_t>(bits);
    sampleRate_ = sampleRate;
    return true;
}

// Frames beyond what the sound chunk and the file hold are not played: a cut file plays what is there.
bool AiffSource::readSoundData(int64_t fileLength) {
    Chunk sound;
    if (!findChunk("SSND", sound) || sound.size < 8) return false;
    uint32_t offset = stream_.readUInt32();
    stream_.readUInt32(); // block size
    if (!stream_.isGood()) return false;
    uint64_t start = sound.body + 8 + offset;
    uint64_t end = std::min<uint64_t>(sound.body + sound.size, uint64_t(fileLength));
    uint64_t present = start < end ? (end - start) / frameBytes() : 0;
    frames_ = static_cast<uint32_t>(std::min<uint64_t>(frames_, present));
    if (frames_ == 0) return false;
    buffer_.reset(new (std::nothrow) uint8_t[framesPerBlock * frameBytes()]);
    if (!buffer_) return false;
    dataStart_ = start;
    position_ = 0;
    seekPending_ = true;
    open_ = true;
    return true;
}

void AiffSource::close() {
    if (stream_.file().isOpen()) stream_.close();
    buffer_.reset();
    sampleRate_ = 0;
    channels_ = 0;
    frames_ = 0;
    position_ = 0;
    open_ = false;
    seekPending_ = false;
}

int32_t AiffSource::seekBlock(int32_t block) {
    int64_t clamped = std::clamp<int64_t>(block, 0, blockCount());
    position_ = static_cast<uint32_t>(std::min<int64_t>(clamped * framesPerBlock, frames_));
    seekPending_ = true;
    return static_cast<int32_t>(position_);
}

uint32_t AiffSource::readBlock(int16_t* left, int16_t* right) {
    if (!open_ || position_ >= frames_) return 0;
    uint32_t count = std::min(framesPerBlock, frames_ - position_);
    if (seekPending_ || !stream_.isGood()) {
        stream_.file().seek(int64_t(dataStart_ + uint64_t{position_} * frameBytes()), SeekFromBegin);
        seekPending_ = false;
    }
    size_t wanted = size_t{count} * frameBytes();
    size_t got = stream_.read(buffer_.get(), wanted);
    std::memset(buffer_.get() + got, 0, wanted - got);
    convert(count, left, right);
    std::fill(left + count, left + framesPerBlock, int16_t{0});
    std::fill(right + count, right + framesPerBlock, int16_t{0});
    position_ += count;
    return count;
}

void AiffSource::convert(uint32_t count, int16_t* left, int16_t* right) const {
    const uint8_t* in = buffer_.get();
    uint32_t width = bitsPerSample_ / 8u;
    bool little = sampleOrder_ == BinaryStream::littleEndian;
    auto sample = [width, little](const uint8_t* bytes) -> int16_t {
        int32_t value = 0;
        for (uint32_t b = 0; b < width; ++b)
            value = (value << 8) | bytes[little ? width - 1 - b : b];
        int32_t shift = 32 - int32_t(width) * 8;
        value = int32_t(uint32_t(value) << shift) >> shift; // sign-extend
        float scaled = float(value) * (1.0f / float(1u << (width * 8 - 1)));
        return static_cast<int16_t>(scaled * 32000.0f);
    };
    for (uint32_t i = 0; i < count; ++i) {
        left[i] = sample(in);
        in += width;
        if (channels_ == 2) {
            right[i] = sample(in);
            in += width;
        } else {
            right[i] = left[i];
        }
    }
}
