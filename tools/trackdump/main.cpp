// trackdump FILE [--wav OUT]: opens FILE with the track source the deck would use for it and prints the
// source's format; with --wav it decodes the whole track, block by block, into a 16-bit stereo WAV file.

#include "engine/sources/AiffSource.h"
#include "engine/sources/Mp3Source.h"
#include "engine/sources/WavSource.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// RIFF and FORM files by their first bytes; anything else goes to the MP3 source, as on the deck.
std::unique_ptr<TrackSource> sourceFor(const std::string& native) {
    // A file that cannot be opened leaves the zeros in place and matches neither name, so it goes
    // to the MP3 source and open() in main has to report the failure.
    char magic[4] = {};
    if (std::FILE* f = std::fopen(native.c_str(), "rb")) {
        // Fewer than four bytes read count as none.
        if (std::fread(magic, 1, 4, f) != 4) std::memset(magic, 0, 4);
        std::fclose(f);
    }
    if (std::memcmp(magic, "RIFF", 4) == 0) return std::make_unique<WavSource>();
    if (std::memcmp(magic, "FORM", 4) == 0) return std::make_unique<AiffSource>();
    return std::make_unique<Mp3Source>();
}

// Writes the low byte first by shifting, so the result is little-endian, as WAV requires, on a
// host of either byte order.
void put16(std::FILE* f, uint32_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

void put32(std::FILE* f, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

// Writes a fixed 44 bytes, so a second call at the start of the file covers the first exactly and
// leaves the samples alone.
void writeWavHeader(std::FILE* f, uint32_t rate, uint32_t frames) {
    uint32_t dataBytes = frames * 4;
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out the first 8 bytes, hence 36 and not 44: 100 frames make 400 data
    // bytes and a size of 436.
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);
    put16(f, 2);
    put32(f, rate);
    // Bytes per second, at 4 bytes per stereo frame: 176400 for 44100 Hz.
    put32(f, rate * 4);
    put16(f, 4);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
}

// Decodes every block; returns false when the file could not be written.
bool decodeToWav(TrackSource& source, const char* out) {
    std::FILE* f = std::fopen(out, "wb");
    if (f == nullptr) return false;
    size_t blockSize = size_t(source.blockSize());
    std::vector<int16_t> left(blockSize), right(blockSize), frame(blockSize * 2);
    // The number of frames is known only after decoding, so this header holds the place with a
    // count of 0.
    writeWavHeader(f, uint32_t(source.sampleRate()), 0);
    uint32_t frames = 0;
    source.seekBlock(0);
    // A count of 0 ends the track. The buffers hold one block, so readBlock must not deliver more
    // than blockSize() frames.
    while (uint32_t count = source.readBlock(left.data(), right.data())) {
        for (uint32_t i = 0; i < count; ++i) {
            frame[2 * i] = left[i];
            frame[2 * i + 1] = right[i];
        }
        // An item is one frame of 4 bytes, so only the frames delivered are written, even if the
        // block is short.
        std::fwrite(frame.data(), 4, count, f);
        frames += count;
    }
    std::rewind(f);
    writeWavHeader(f, uint32_t(source.sampleRate()), frames);
    bool written = std::ferror(f) == 0;
    // fclose writes out what is still buffered and can fail by itself. It stands left of the && so
    // that the file is closed in any case.
    written = std::fclose(f) == 0 && written;
    std::printf("decoded:       %u frames to %s\n", frames, out);
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--wav") == 0)) {
        std::fprintf(stderr, "usage: trackdump FILE [--wav OUT]\n");
        return 2;
    }
    Path path;
    if (!fromNative(argv[1], path)) {
        std::fprintf(stderr, "trackdump: %s has no path in the program's form\n", argv[1]);
        return 1;
    }
    std::unique_ptr<TrackSource> source = sourceFor(argv[1]);
    if (!source->open(path.fullPath().c_str())) {
        std::fprintf(stderr, "trackdump: %s cannot be played\n", argv[1]);
        return 1;
    }
    // The name may be null, which printf must not be given for %s.
    std::printf("name:          %s\n", source->name() ? source->name() : "");
    std::printf("sample rate:   %d Hz\n", source->sampleRate());
    std::printf("block size:    %d frames\n", source->blockSize());
    std::printf("block count:   %d\n", source->blockCount());
    std::printf("ms per block:  %.4f\n", double(source->msPerBlock()));
    std::printf("bit rate:      %d bit/s\n", source->bitRate());
    std::printf("length:        %d frames\n", source->lengthFrames());
    if (argc == 4 && !decodeToWav(*source, argv[3])) {
        std::fprintf(stderr, "trackdump: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
