/*
 * Opens AIFF and AIFF-C files and delivers their samples as 16-bit left and right blocks. open
 * runs findForm, which finds the form and reads the format through readCommon, and then
 * readSoundData, which needs that format for the size of a frame. Chunk searches start at the
 * beginning of the form each time, so COMM and SSND may come in either order. Afterwards pcm_ does
 * the reading and seeking, and readBlock gives it convert to turn raw frames into samples. Any
 * failure while opening ends in close.
 */
#include "engine/sources/AiffSource.h"

#include "engine/sources/ChunkId.h"
#include "engine/sources/ExtendedFloat.h"
#include "engine/sources/SourceFormat.h"
#include "engine/sources/StreamLength.h"

#include <algorithm>

namespace {

ChunkId readId(BinaryStream& stream) {
    ChunkId id;
    stream.read(id.bytes, 4);
    return id;
}

// Chunks start at even offsets, so a body of 5 bytes takes up 6. The sum is made in 64 bits and
// cannot wrap.
uint64_t padded(uint32_t size) {
    return uint64_t{size} + (size & 1);
}

} // namespace

// In bits per second: 44100 Hz, 2 channels and 16 bits give 1411200. Without an open file it is
// -1.
int32_t AiffSource::bitRate() const {
    if (!pcm_.isOpen()) return -1;
    return static_cast<int32_t>(uint64_t{sampleRate_} * uint32_t(channels_) * bitsPerSample_);
}

// 1024 frames times 1000 ms, divided by the rate: about 23.2 ms at 44100 Hz. A closed source has
// rate 0, which must not be divided by.
float AiffSource::msPerBlock() const {
    return sampleRate_ > 0 ? static_cast<float>(1.0 / sampleRate_ * 1024000.0) : 0.0f;
}

bool AiffSource::open(const char* path) {
    close();
    FileStream& stream = pcm_.stream();
    if (path == nullptr || !stream.open(Path(path), FileMode::Read)) return false;
    int64_t fileLength = streamLength(stream.file());
    // 12 bytes are the smallest form header: id, size and form type. The order of the calls
    // matters, as readSoundData divides by the frame size that readCommon sets.
    if (fileLength < 12 || !findForm(fileLength) || !readSoundData(fileLength)) {
        close();
        return false;
    }
    return true;
}

// The form may follow other top-level chunks; a size with its top bit set ends the search.
bool AiffSource::findForm(int64_t fileLength) {
    FileStream& stream = pcm_.stream();
    uint64_t offset = 0;
    while (offset + 12 <= uint64_t(fileLength) && stream.file().seek(int64_t(offset), SeekFromBegin)) {
        ChunkId id = readId(stream);
        uint32_t size = stream.readUInt32();
        ChunkId form = readId(stream);
        if (!stream.isGood() || (size & 0x80000000u) != 0) return false;
        bool aiff = form.is("AIFF");
        if (id.is("FORM") && (aiff || form.is("AIFC"))) {
            formData_ = offset + 12;
            // The size counts from behind the size field, hence the 8, and includes the form type
            // that formData_ skips. In a cut file the end of the file takes over.
            formEnd_ = std::min<uint64_t>(offset + 8 + size, uint64_t(fileLength));
            return readCommon(!aiff);
        }
        // Moves on by at least 8 bytes, so the search ends even on chunks of size 0.
        offset += 8 + padded(size);
    }
    return false;
}

// On success the stream stands at the first byte of the chunk body, and the callers read on from
// there without seeking. The size is the one the chunk states and may reach beyond the file.
bool AiffSource::findChunk(const char* wanted, Chunk& chunk) {
    FileStream& stream = pcm_.stream();
    uint64_t offset = formData_;
    while (offset + 8 <= formEnd_ && stream.file().seek(int64_t(offset), SeekFromBegin)) {
        ChunkId id = readId(stream);
        uint32_t size = stream.readUInt32();
        if (!stream.isGood() || (size & 0x80000000u) != 0) return false;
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
    // Channels, frames, bits and the 10-byte rate make 18 bytes; AIFF-C adds a 4-byte compression
    // type.
    if (!findChunk("COMM", common) || common.size < 18 || (compressed && common.size < 22)) return false;
    FileStream& stream = pcm_.stream();
    uint16_t channels = stream.readUInt16();
    uint32_t frames = stream.readUInt32();
    uint16_t bits = stream.readUInt16();
    uint8_t rate[10] = {};
    stream.read(rate, sizeof rate);
    // Set anew for each file, because an earlier "sowt" file may have left it little-endian.
    sampleOrder_ = BinaryStream::bigEndian;
    if (compressed) {
        // The compression name that follows is for people; the type alone decides.
        ChunkId type = readId(stream);
        if (type.is("sowt"))
            sampleOrder_ = BinaryStream::littleEndian;
        else if (!type.is("NONE"))
            return false;
    }
    uint32_t sampleRate = extendedToUInt32(rate);
    if (!stream.isGood() || (channels != 1 && channels != 2) || (bits != 8 && bits != 16 && bits != 24) ||
        !isPlayableRate(sampleRate))
        return false;
    channels_ = channels;
    commonFrames_ = frames;
    bitsPerSample_ = static_cast<uint8_t>(bits);
    sampleRate_ = sampleRate;
    return true;
}

// Frames beyond what the sound chunk and the file hold are not played: a cut file plays what is there.
bool AiffSource::readSoundData(int64_t fileLength) {
    Chunk sound;
    // The body begins with two 4-byte fields, the offset and the block size.
    if (!findChunk("SSND", sound) || sound.size < 8) return false;
    FileStream& stream = pcm_.stream();
    uint32_t offset = stream.readUInt32();
    stream.readUInt32(); // block size
    if (!stream.isGood()) return false;
    uint64_t start = sound.body + 8 + offset;
    uint64_t end = std::min<uint64_t>(sound.body + sound.size, uint64_t(fileLength));
    // Whole frames only: with start 100, a file of 2103 bytes and 4-byte frames, 2003 / 4 gives
    // 500 frames, even if COMM says 1000. A start at or behind the end gives 0 instead of a
    // wrapped difference.
    uint64_t present = start < end ? (end - start) / frameBytes() : 0;
    return pcm_.start(start, static_cast<uint32_t>(std::min<uint64_t>(commonFrames_, present)), frameBytes());
}

void AiffSource::close() {
    pcm_.close();
    sampleRate_ = 0;
    channels_ = 0;
    commonFrames_ = 0;
}

uint32_t AiffSource::readBlock(int16_t* left, int16_t* right) {
    return pcm_.readBlock(left, right, [this](const uint8_t* in, uint32_t count, int16_t* l, int16_t* r) {
        convert(in, count, l, r);
    });
}

// Expects whole frames, interleaved left then right; a mono sample goes to both sides. For
// example, the 16-bit value 0x4000 becomes 0.5 and then 16000.
void AiffSource::convert(const uint8_t* in, uint32_t count, int16_t* left, int16_t* right) const {
    uint32_t width = bitsPerSample_ / 8u;
    bool little = sampleOrder_ == BinaryStream::littleEndian;
    auto sample = [width, little](const uint8_t* bytes) -> int16_t {
        int32_t value = 0;
        for (uint32_t b = 0; b < width; ++b)
            value = (value << 8) | bytes[little ? width - 1 - b : b];
        // Brings the sample's sign bit to bit 31, so that the shift back copies it down: the 8-bit
        // value 0xFF becomes -1.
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
