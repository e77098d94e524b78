#include "engine/sources/WavSource.h"

#include "engine/sources/ChunkId.h"
#include "engine/sources/SourceFormat.h"
#include "engine/sources/StreamLength.h"

#include <algorithm>

namespace {

constexpr uint16_t pcmFormat = 1;

ChunkId readId(BinaryStream& stream) {
    ChunkId id;
    stream.read(id.bytes, 4);
    return id;
}

} // namespace

int32_t WavSource::bitRate() const {
    if (!pcm_.isOpen()) return -1;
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
    FileStream& stream = pcm_.stream();
    if (!stream.open(file, FileMode::Read)) return false;
    name_ = file.name();
    int64_t fileLength = streamLength(stream.file());
    bool riff = readId(stream).is("RIFF");
    stream.readUInt32();
    bool wave = readId(stream).is("WAVE");
    if (fileLength < 12 || !riff || !wave || !stream.isGood() || !readChunks(fileLength)) {
        close();
        return false;
    }
    return true;
}

// Sizes are unsigned and every chunk moves the walk forward, so a hostile size can end the walk but never
// turn it back; a walk that leaves the file fails.
bool WavSource::readChunks(int64_t fileLength) {
    FileStream& stream = pcm_.stream();
    uint64_t offset = 12;
    bool haveFormat = false;
    while (offset + 8 <= uint64_t(fileLength)) {
        if (!stream.file().seek(int64_t(offset), SeekFromBegin)) return false;
        ChunkId id = readId(stream);
        uint32_t size = stream.readUInt32();
        if (!stream.isGood()) return false;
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
    FileStream& stream = pcm_.stream();
    uint16_t tag = stream.readUInt16();
    uint16_t channels = stream.readUInt16();
    uint32_t rate = stream.readUInt32();
    stream.readUInt32(); // byte rate
    uint16_t blockAlign = stream.readUInt16();
    stream.readUInt16(); // bits: the block align decides the layout
    if (!stream.isGood() || tag != pcmFormat || (channels != 1 && channels != 2)) return false;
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
    return pcm_.start(start, static_cast<uint32_t>(present / frameBytes), frameBytes);
}

// RIFF pads odd chunks to even sizes, but some writers do not: the padded offset is taken unless only the
// unpadded one holds something that looks like a chunk id.
uint64_t WavSource::nextChunk(uint64_t body, uint32_t size, int64_t fileLength) {
    uint64_t next = body + size;
    if ((size & 1) == 0) return next;
    auto idAt = [&](uint64_t offset) {
        ChunkId id;
        FileStream& stream = pcm_.stream();
        if (offset + 8 <= uint64_t(fileLength) && stream.file().seek(int64_t(offset), SeekFromBegin))
            id = readId(stream);
        return id.isPlausible();
    };
    if (!idAt(next + 1) && idAt(next)) return next;
    return next + 1;
}

void WavSource::close() {
    pcm_.close();
    name_.clear();
}

uint32_t WavSource::readBlock(int16_t* left, int16_t* right) {
    return pcm_.readBlock(left, right, [this](const uint8_t* in, uint32_t count, int16_t* l, int16_t* r) {
        convert(in, count, l, r);
    });
}

void WavSource::convert(const uint8_t* in, uint32_t count, int16_t* left, int16_t* right) const {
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
