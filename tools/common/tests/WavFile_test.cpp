/*
 * Checks readWav and writeWav through real files, because both take paths and not buffers. The
 * fixture gives each test a scratch folder that is removed afterwards. One test writes samples and
 * reads them back; the others put hand-made bytes on disk with writeBytes, so the reader is tested
 * without relying on the writer.
 */
#include "tools/common/WavFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class WavFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("wavfile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file(const std::string& name) const { return (dir / name).string(); }

    void writeBytes(const std::string& path, const std::string& bytes) const {
        // The stream is a temporary, so it is flushed and closed when this statement ends and the
        // file is complete before readWav opens it.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path dir;
};

// Builds the 12-byte start of a file, with the size in little-endian order. The tests pass 0, so
// the one that expects success also requires the reader to accept a RIFF size that doesn't match
// the file.
std::string header(uint32_t riffSize) {
    std::string s = "RIFF";
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((riffSize >> (8 * i)) & 0xFF));
    return s + "WAVE";
}

} // namespace

TEST_F(WavFileTest, RoundTripsStereoSamples) {
    WavAudio audio;
    // Both ends of the 16-bit range are included, to catch clipping or a lost sign. Six values in
    // two channels make the 3 frames expected below.
    audio.samples = {0, 1, -1, 32767, -32768, 1234};
    std::string error;
    ASSERT_TRUE(writeWav(file("a.wav"), audio, error)) << error;
    WavAudio back;
    ASSERT_TRUE(readWav(file("a.wav"), back, error)) << error;
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 44100);
    EXPECT_EQ(back.samples, audio.samples);
    EXPECT_EQ(back.frames(), 3u);
}

TEST_F(WavFileTest, SkipsUnknownAndOddSizedChunks) {
    // The chunk holds 3 bytes, so a pad byte follows that its size doesn't count. The explicit
    // length 11 (4 + 4 + 3) keeps the zero bytes, and the literal is split because "abc" would
    // otherwise be read as more hex digits of the escape.
    std::string bytes = header(0) +
                        std::string("LIST\x03\x00\x00\x00"
                                    "abc",
                                    11) +
                        '\0';
    bytes += std::string(
        "fmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xAC\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00", 24);
    bytes += std::string("data\x04\x00\x00\x00\x01\x00\xFF\xFF", 12);
    writeBytes(file("b.wav"), bytes);
    WavAudio audio;
    std::string error;
    ASSERT_TRUE(readWav(file("b.wav"), audio, error)) << error;
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.samples, (std::vector<int16_t>{1, -1}));
}

TEST_F(WavFileTest, RejectsMalformedFiles) {
    const std::string fmtPcm16 = std::string(
        "fmt \x10\x00\x00\x00\x01\x00\x02\x00\x44\xAC\x00\x00\x10\xB1\x02\x00\x04\x00\x10\x00", 24);
    const std::string fmtFloat = std::string(
        "fmt \x10\x00\x00\x00\x03\x00\x02\x00\x44\xAC\x00\x00\x10\xB1\x02\x00\x08\x00\x20\x00", 24);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not riff", "RIFX0000WAVE"},
        {"chunk past end", header(0) + fmtPcm16 + std::string("data\xFF\xFF\xFF\x7F\x00\x00", 10)},
        {"data before fmt", header(0) + std::string("data\x02\x00\x00\x00\x00\x00", 10)},
        {"float samples", header(0) + fmtFloat + std::string("data\x00\x00\x00\x00", 8)},
        {"no data", header(0) + fmtPcm16},
        {"short fmt", header(0) + std::string("fmt \x02\x00\x00\x00\x01\x00", 10)},
    };
    // Every case overwrites the same file but gets a fresh error string, so a message left by one
    // case cannot satisfy the check for the next.
    for (const auto& c : cases) {
        writeBytes(file("bad.wav"), c.bytes);
        WavAudio audio;
        std::string error;
        EXPECT_FALSE(readWav(file("bad.wav"), audio, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    WavAudio audio;
    std::string error;
    EXPECT_FALSE(readWav(file("missing.wav"), audio, error));
}
