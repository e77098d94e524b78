#pragma once
// Test helpers: a temporary folder that removes itself, and writers for the WAV and AIFF files the track
// source tests read, with the header fields open to tampering.

#include <cstdint>
#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // A native file name inside the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The program's form of a native file name, as a source's open takes it.
std::string programPath(const std::string& native);

void writeBytes(const std::string& native, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& native);

// Appends little- or big-endian integers to a byte vector.
struct ByteWriter {
    std::vector<uint8_t> bytes;
    bool bigEndian = false;

    // Byte by byte: g++ 12 at -O2 misreads a range insert into an empty vector as an overflow.
    void text(const char* fourCc) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(fourCc[i]));
    }
    void u8(uint32_t v) { bytes.push_back(uint8_t(v)); }
    void u16(uint32_t v);
    void u32(uint32_t v);
    void raw(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

struct WavSpec {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t blockAlign = 4; // 0: channels × bytes per sample
    uint16_t bits = 16;
    uint32_t fmtSize = 16;
    // Chunks written between "fmt " and "data": id and body (odd sizes are written with or without pad).
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraChunks;
    bool padOddChunks = true;
    bool dataBeforeFormat = false;
    int64_t dataSizeOverride = -1; // written in place of the real size
};

// A WAV file holding the given sample bytes (already in the file's layout).
std::vector<uint8_t> makeWav(const WavSpec& spec, const std::vector<uint8_t>& samples);

struct AiffSpec {
    bool aifc = false;
    const char* compression = "NONE";
    uint16_t channels = 2;
    uint16_t bits = 16;
    double rate = 44100.0;
    bool zeroRate = false;
    int64_t framesOverride = -1;
    uint32_t soundOffset = 0;
    bool soundBeforeCommon = false;
};

// An AIFF or AIFF-C file holding the given sample bytes; frames follow from their count.
std::vector<uint8_t> makeAiff(const AiffSpec& spec, const std::vector<uint8_t>& samples);

// The 80-bit extended form of a rate, as AIFF stores it.
void encodeExtended(double value, uint8_t out[10]);
