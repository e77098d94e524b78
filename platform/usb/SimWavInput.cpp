/*
 * Turns a WAV file into an endless stereo signal. load reads the whole file through readAll, parse
 * walks its chunks and doubles mono into both channels, and the result replaces the current
 * samples only when both succeed. fill then copies from at_, which wraps at the end and carries
 * the position from one call to the next.
 */
#include "platform/usb/SimWavInput.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Each byte is widened before its shift, because p[3] << 24 could overflow a signed int. The bytes
// 44 AC 00 00 give 0xAC44, which is 44100.
uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    bool seen = false;
};

// Needs the 16 bytes of a plain PCM format chunk. The byte rate and block size at offsets 8 to 13
// are passed over, and so is any extension after them.
bool readFormat(const uint8_t* body, uint32_t size, Format& format) {
    if (size < 16) return false;
    format.tag = le16(body);
    format.channels = le16(body + 2);
    format.rate = le32(body + 4);
    format.bits = le16(body + 14);
    format.seen = true;
    return true;
}

bool readAll(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    // The size is checked before the buffer is allocated, so a file over maxBytes costs no memory.
    // A failed seek or ftell leaves size at -1 and ends here too.
    ok = size >= 0 && static_cast<uint64_t>(size) <= maxBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok) error = "cannot read " + path + " (or it is too large)";
    return ok;
}

} // namespace

bool SimWavInput::parse(const std::vector<uint8_t>& bytes, std::vector<int16_t>& stereo, std::string& error) {
    error = "not a RIFF WAVE file";
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return false;
    Format format;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* header = &bytes[at];
        const uint32_t size = le32(header + 4);
        const size_t body = at + 8;
        // Compared with the bytes left, since body + size could wrap where size_t has 32 bits. The
        // loop condition keeps body within the file, so the subtraction cannot go below zero.
        if (size > bytes.size() - body) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(header, "fmt ", 4) == 0 && !readFormat(&bytes[body], size, format)) {
            error = "short format chunk";
            return false;
        }
        if (std::memcmp(header, "data", 4) == 0) {
            // The format chunk has to come before the data, because the frame size is taken from
            // it.
            if (!format.seen || format.tag != 1 || format.bits != 16 || format.rate != 44100 ||
                (format.channels != 1 && format.channels != 2)) {
                error = "not 16-bit PCM at 44100 Hz, mono or stereo";
                return false;
            }
            // An incomplete frame at the end is dropped: 7 bytes of mono give 3 frames.
            const size_t frames = size / (2u * format.channels);
            stereo.resize(frames * 2);
            for (size_t f = 0; f < frames; ++f) {
                const uint8_t* p = &bytes[body + f * 2u * format.channels];
                stereo[2 * f] = static_cast<int16_t>(le16(p));
                stereo[2 * f + 1] = static_cast<int16_t>(le16(format.channels == 2 ? p + 2 : p));
            }
            return true;
        }
        // Chunks are padded to an even length: one at 12 with size 5 has its body at 20 and the
        // next header at 26.
        at = body + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

bool SimWavInput::load(const std::string& nativePath, std::string& error, uint64_t maxBytes) {
    std::vector<uint8_t> bytes;
    if (!readAll(nativePath, bytes, maxBytes, error)) return false;
    std::vector<int16_t> stereo;
    if (!parse(bytes, stereo, error)) {
        error = nativePath + ": " + error;
        return false;
    }
    samples_ = std::move(stereo);
    at_ = 0;
    return true;
}

void SimWavInput::fill(int16_t* frames, int32_t count) {
    const size_t total = samples_.size() / 2;
    for (int32_t i = 0; i < count; ++i) {
        // With nothing loaded the signal is silence, and samples_ is not indexed.
        if (total == 0) {
            frames[2 * i] = frames[2 * i + 1] = 0;
            continue;
        }
        frames[2 * i] = samples_[2 * at_];
        frames[2 * i + 1] = samples_[2 * at_ + 1];
        at_ = at_ + 1 < total ? at_ + 1 : 0;
    }
}

} // namespace platform
