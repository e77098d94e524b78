/*
 * Converts between 16-bit PCM WAV files and the interleaved samples of a WavAudio. Reading loads
 * the whole file within a size limit, then walks its chunks, taking the layout from fmt and the
 * samples from the first data chunk after it. Writing builds the complete file in memory, stores
 * it under a temporary name and renames it into place. Both directions accept 1 to 16 channels,
 * and on failure return false with a message that names the path.
 */
#include "tools/common/WavFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Puts the bytes together by hand, so the result does not depend on the byte order of the machine.
// Each byte is widened first, because shifting a promoted int by 24 would overflow from 0x80 on.
// The bytes 44 AC 00 00 give 44100.
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// The size is checked before the buffer is allocated, so an oversized file costs no memory. An
// empty file passes here and is refused by readWav for its missing header.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes, uint64_t maxBytes,
              std::string& error) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = path + ": " + ec.message();
        return false;
    }
    if (size > maxBytes) {
        error = path + ": file too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.resize(static_cast<size_t>(size));
    // A short read also fails the stream, so a file that shrank after its size was taken is an
    // error.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = path + ": cannot read";
        return false;
    }
    return true;
}

bool parseFormat(const unsigned char* p, uint32_t size, WavAudio& audio, std::string& error) {
    // The 16 bytes cover the furthest field read below, the sample width at offset 14.
    if (size < 16) {
        error = "fmt chunk too short";
        return false;
    }
    const uint16_t format = le16(p);
    const uint16_t channels = le16(p + 2);
    const uint32_t rate = le32(p + 4);
    const uint16_t bits = le16(p + 14);
    // The tag must be 1 exactly, so 16-bit audio under the extensible tag is refused as well.
    if (format != 1 || bits != 16) {
        error = "not 16-bit PCM";
        return false;
    }
    // At least one channel keeps the frame size in readWav from being zero, and the upper limit on
    // the rate lets it fit the signed field.
    if (channels < 1 || channels > 16 || rate < 1 || rate > 1000000) {
        error = "bad channel count or sample rate";
        return false;
    }
    audio.channels = channels;
    audio.sampleRate = static_cast<int32_t>(rate);
    return true;
}

} // namespace

// The samples are replaced only when a data chunk is reached, but the channels and rate may
// already have changed when a later chunk fails.
bool readWav(const std::string& path, WavAudio& audio, std::string& error, uint64_t maxBytes) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes, maxBytes, error)) return false;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path + ": not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    while (bytes.size() - at >= 8) {
        const unsigned char* chunk = bytes.data() + at;
        const uint32_t size = le32(chunk + 4);
        if (size > bytes.size() - at - 8) {
            error = path + ": chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (!parseFormat(chunk + 8, size, audio, error)) {
                error = path + ": " + error;
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The channel count is needed to cut the data into frames, so fmt has to come first.
            if (!haveFormat) {
                error = path + ": data before fmt";
                return false;
            }
            const size_t frameBytes = 2 * static_cast<size_t>(audio.channels);
            // Dividing before multiplying drops an incomplete frame at the end: 10 bytes of stereo
            // make 2 frames of 4 bytes, hence 4 samples.
            audio.samples.resize(size / frameBytes * static_cast<size_t>(audio.channels));
            for (size_t i = 0; i < audio.samples.size(); ++i)
                audio.samples[i] = static_cast<int16_t>(le16(chunk + 8 + 2 * i));
            return true;
        }
        at += 8 + static_cast<size_t>(size) + (size & 1); // chunks are padded to even sizes
    }
    error = path + ": no data chunk";
    return false;
}

bool writeWav(const std::string& path, const WavAudio& audio, std::string& error) {
    const uint64_t dataBytes = audio.samples.size() * 2;
    // The RIFF size field holds 36 plus the data bytes and has only 32 bits.
    if (audio.channels < 1 || audio.channels > 16 || dataBytes > 0xFFFFFFFFull - 36) {
        error = path + ": cannot write this audio as WAV";
        return false;
    }
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The 36 bytes are 4 for WAVE, 24 for the fmt chunk with its header and 8 for the header of
    // the data chunk.
    put32(out, static_cast<uint32_t>(36 + dataBytes));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint16_t>(audio.channels));
    put32(out, static_cast<uint32_t>(audio.sampleRate));
    // Bytes a second: 44100 Hz in stereo gives 176400. The next field is the size of one frame,
    // here 4.
    put32(out, static_cast<uint32_t>(audio.sampleRate) * 2u * static_cast<uint32_t>(audio.channels));
    put16(out, static_cast<uint16_t>(2 * audio.channels));
    put16(out, 16);
    out += "data";
    put32(out, static_cast<uint32_t>(dataBytes));
    for (int16_t s : audio.samples)
        put16(out, static_cast<uint16_t>(s));

    // The temporary file lies beside the target because rename works only within one file system.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = path + ": cannot create a temporary file";
        return false;
    }
    size_t written = 0;
    while (written < out.size()) {
        // A single write may take fewer bytes than offered, so the loop goes on from where it
        // stopped. An error leaves written short, which the check below notices.
        const ssize_t n = ::write(fd, out.data() + written, out.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The data is forced to disk before the rename, so the final name is not given to content that
    // is still unwritten.
    const bool complete = written == out.size() && ::fsync(fd) == 0;
    // Kept apart from the check above so that the descriptor is closed even when writing failed.
    const bool closed = ::close(fd) == 0;
    // The rename replaces an existing file in one step. If anything failed before it, the old file
    // is untouched and only the temporary one is removed.
    if (!complete || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = path + ": write failed";
        return false;
    }
    return true;
}
