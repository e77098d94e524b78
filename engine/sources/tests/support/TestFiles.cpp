/*
 * Builds WAV and AIFF files in memory and moves bytes to and from disk for the source tests.
 * makeWav and makeAiff fill a format chunk from the spec, assemble the chunks into a body and wrap
 * that in the outer header, whose size is taken from the finished body. Bad header fields come
 * from the spec's overrides. ByteWriter's bigEndian flag must be set before anything is written,
 * since it selects the byte order of each integer.
 */
#include "TestFiles.h"

#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sources-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer. On failure path_
    // stays empty, and the destructor then removes nothing.
    char* made = mkdtemp(pattern.data());
    path_ = made != nullptr ? made : "";
}

TempFolder::~TempFolder() {
    // The overload taking an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string programPath(const std::string& native) {
    Path path;
    fromNative(native, path);
    return path.fullPath();
}

void writeBytes(const std::string& native, const std::vector<uint8_t>& bytes) {
    // Truncating lets a test shorten an existing file. The stream closes on return, so the bytes
    // are there for the next open.
    std::ofstream out(native, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// u8 keeps the low byte, so no masking is needed: 0x1234 becomes 34 12, or 12 34 when big-endian.
void ByteWriter::u16(uint32_t v) {
    if (bigEndian) {
        u8(v >> 8);
        u8(v);
    } else {
        u8(v);
        u8(v >> 8);
    }
}

void ByteWriter::u32(uint32_t v) {
    if (bigEndian) {
        u16(v >> 16);
        u16(v);
    } else {
        u16(v);
        u16(v >> 16);
    }
}

namespace {

// The size field leaves out the pad byte: a body of 7 bytes says 7 and takes 8 when padded.
void chunk(ByteWriter& w, const char* id, const std::vector<uint8_t>& body, bool pad) {
    w.text(id);
    w.u32(uint32_t(body.size()));
    w.raw(body);
    if (pad && (body.size() & 1)) w.u8(0);
}

} // namespace

std::vector<uint8_t> makeWav(const WavSpec& spec, const std::vector<uint8_t>& samples) {
    ByteWriter fmt;
    uint16_t align = spec.blockAlign;
    fmt.u16(spec.formatTag);
    fmt.u16(spec.channels);
    fmt.u32(spec.rate);
    fmt.u32(spec.rate * align);
    fmt.u16(align);
    fmt.u16(spec.bits);
    // Resizing extends or cuts the 16 bytes written: 18 appends a zero cbSize, 14 drops the bits
    // field.
    fmt.bytes.resize(spec.fmtSize, 0);

    ByteWriter body;
    body.text("WAVE");
    if (spec.dataBeforeFormat) chunk(body, "data", samples, true);
    chunk(body, "fmt ", fmt.bytes, true);
    for (const auto& [id, bytes] : spec.extraChunks)
        chunk(body, id.c_str(), bytes, spec.padOddChunks);
    // Written without chunk so that the size field can differ from the bytes that follow.
    if (!spec.dataBeforeFormat) {
        body.text("data");
        body.u32(spec.dataSizeOverride >= 0 ? uint32_t(spec.dataSizeOverride) : uint32_t(samples.size()));
        body.raw(samples);
    }
    ByteWriter file;
    file.text("RIFF");
    file.u32(uint32_t(body.bytes.size()));
    file.raw(body.bytes);
    return file.bytes;
}

void encodeExtended(double value, uint8_t out[10]) {
    std::fill(out, out + 10, 0);
    // Zero and negative values remain ten zero bytes, since they have no exponent to encode here.
    if (value <= 0.0) return;
    int exponent = 0;
    double fraction = std::frexp(value, &exponent); // value = fraction × 2^exponent, fraction in [0.5, 1)
    uint64_t mantissa = uint64_t(std::ldexp(fraction, 64));
    // The format wants a mantissa in [1, 2), hence the exponent less one. For 44100, frexp gives
    // exponent 16, so the bytes begin 40 0E AC 44.
    int biased = exponent - 1 + 16383;
    out[0] = uint8_t(biased >> 8);
    out[1] = uint8_t(biased);
    for (int i = 0; i < 8; ++i)
        out[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
}

std::vector<uint8_t> makeAiff(const AiffSpec& spec, const std::vector<uint8_t>& samples) {
    // Unless framesOverride is set, this divides the sample size below, so it needs at least one
    // channel and 8 bits.
    uint32_t frameBytes = spec.channels * (spec.bits / 8u);
    ByteWriter comm;
    comm.bigEndian = true;
    comm.u16(spec.channels);
    comm.u32(spec.framesOverride >= 0 ? uint32_t(spec.framesOverride)
                                      : uint32_t(samples.size() / frameBytes));
    comm.u16(spec.bits);
    uint8_t rate[10];
    encodeExtended(spec.zeroRate ? 0.0 : spec.rate, rate);
    comm.bytes.insert(comm.bytes.end(), rate, rate + 10);
    if (spec.aifc) {
        comm.text(spec.compression);
        comm.u8(4);
        comm.text("none"); // the name, a pascal string padded to even length
        comm.u8(0);
    }
    ByteWriter ssnd;
    ssnd.bigEndian = true;
    ssnd.u32(spec.soundOffset);
    ssnd.u32(0);
    // The filler makes a reader that ignores the offset deliver 0xEE bytes in place of the first
    // samples.
    ssnd.bytes.resize(ssnd.bytes.size() + spec.soundOffset, 0xEE);
    ssnd.raw(samples);

    ByteWriter body;
    body.bigEndian = true;
    body.text(spec.aifc ? "AIFC" : "AIFF");
    if (spec.soundBeforeCommon) chunk(body, "SSND", ssnd.bytes, true);
    chunk(body, "COMM", comm.bytes, true);
    if (!spec.soundBeforeCommon) chunk(body, "SSND", ssnd.bytes, true);
    ByteWriter file;
    file.bigEndian = true;
    file.text("FORM");
    file.u32(uint32_t(body.bytes.size()));
    file.raw(body.bytes);
    return file.bytes;
}
