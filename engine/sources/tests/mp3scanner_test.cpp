#include "engine/sources/Mp3FrameHeader.h"
#include "engine/sources/Mp3StreamInfo.h"
#include "engine/sources/Mp3StreamScanner.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Header words of MPEG-1 Layer III, 44.1 kHz, by bit-rate index, padding and mode (3 mono).
uint32_t layer3Header(uint32_t bitrateIndex, uint32_t padding = 0, uint32_t mode = 0,
                      uint32_t rateIndex = 0) {
    return 0xFFFB0000u | (bitrateIndex << 12) | (rateIndex << 10) | (padding << 9) | (mode << 6);
}

// A stream of header-only frames (zero bodies); offsets receives where each frame starts.
struct SyntheticStream {
    ByteWriter bytes{{}, true};
    std::vector<uint32_t> offsets;

    void frame(uint32_t word) {
        Mp3FrameHeader header;
        ASSERT_TRUE(parseFrameHeader(word, header));
        offsets.push_back(uint32_t(bytes.bytes.size()));
        bytes.u32(word);
        bytes.bytes.resize(bytes.bytes.size() + size_t(header.bodyLength), 0);
    }
    // Frames of one bit rate, padded as an encoder pads them: a byte more whenever the bytes written fall
    // a byte behind what the rate has made (417.96 bytes a frame at 128 kbit/s, 1044.9 at 320).
    void run(int frames, uint32_t bitrateIndex) {
        Mp3FrameHeader header;
        ASSERT_TRUE(parseFrameHeader(layer3Header(bitrateIndex), header));
        const uint64_t made = 144 * uint64_t(header.bitRate()) % 44100;
        for (int i = 0; i < frames; ++i) {
            owed += made;
            const uint32_t padding = owed >= 44100 ? 1 : 0;
            owed -= padding * 44100;
            frame(layer3Header(bitrateIndex, padding));
        }
    }
    uint64_t owed = 0;

    // Constant 128 kbit/s with the padding pattern of an encoder: 417.96 bytes a frame on average.
    void constantRate(int frames) {
        uint64_t budget = 0;
        for (int i = 0; i < frames; ++i) {
            budget += 41796;
            uint32_t padding = budget - (uint64_t(offsets.size()) * 41700) >= 41800 ? 1 : 0;
            frame(layer3Header(9, padding));
        }
    }
};

} // namespace

TEST(Mp3FrameHeader, FrameLengthsAndDurations) {
    struct Case {
        uint32_t word;
        int32_t length, bitRate, rate, samples;
        float ms;
    } cases[] = {
        {layer3Header(9), 417, 128000, 44100, 1152, 26.1224f},
        {layer3Header(9, 1), 418, 128000, 44100, 1152, 26.1224f},
        {layer3Header(14, 0, 3, 1), 960, 320000, 48000, 1152, 24.0f},
        {0xFFF38000u, 208, 64000, 22050, 576, 26.1224f},   // MPEG-2 Layer III: 72 × 64000 / 22050
        {0xFFFF4000u, 136, 128000, 44100, 384, 8.7075f},   // Layer I: (12 × 128000 / 44100) × 4
        {0xFFF5C000u, 835, 128000, 22050, 1152, 52.2448f}, // MPEG-2 Layer II keeps 144 × br / sr
    };
    for (const Case& c : cases) {
        Mp3FrameHeader h;
        ASSERT_TRUE(parseFrameHeader(c.word, h)) << std::hex << c.word;
        EXPECT_EQ(h.frameLength(), c.length) << std::hex << c.word;
        EXPECT_EQ(h.bitRate(), c.bitRate);
        EXPECT_EQ(h.sampleRate(), c.rate);
        EXPECT_EQ(h.samplesPerFrame(), c.samples);
        EXPECT_FLOAT_EQ(h.msPerFrame(), c.ms);
    }
    Mp3FrameHeader h;
    for (uint32_t bad :
         {layer3Header(0), layer3Header(15), layer3Header(9, 0, 0, 3), 0xFFF99000u, 0xFFE39000u,
          0xFFFD1000u /* Layer II 32k stereo */, 0xFFFDB0C0u /* Layer II 224k mono */})
        EXPECT_FALSE(parseFrameHeader(bad, h)) << std::hex << bad;
}

class Mp3ScannerTest : public ::testing::Test {
protected:
    bool scan(const std::vector<uint8_t>& bytes) {
        std::string native = folder.file("stream.mp3");
        writeBytes(native, bytes);
        Path path;
        path.assign(programPath(native));
        return scanner.open(path);
    }

    TempFolder folder;
    Mp3StreamScanner scanner;
};

TEST_F(Mp3ScannerTest, SkipsAnId3v2TagBySyncsafeSize) {
    ByteWriter tag{{}, true};
    tag.bytes = {'I', 'D', '3', 3, 0, 0, 0x00, 0x00, 0x02, 0x01};
    tag.raw(std::vector<uint8_t>(257, 0));
    tag.bytes[20] = 0xFF; // a sync word inside the tag must not count
    tag.bytes[21] = 0xFB;
    tag.bytes[22] = 0x90;
    SyntheticStream stream;
    stream.bytes = tag;
    for (int i = 0; i < 3; ++i)
        stream.frame(layer3Header(9));
    ASSERT_TRUE(scan(stream.bytes.bytes));
    EXPECT_EQ(scanner.frameCount(), 3);
    EXPECT_EQ(scanner.frameOffset(0), 267u);
}

TEST_F(Mp3ScannerTest, EstimatesALongConstantRateStream) {
    SyntheticStream stream;
    stream.constantRate(5000);
    ASSERT_TRUE(scan(stream.bytes.bytes));
    EXPECT_FALSE(scanner.isVariableBitRate());
    EXPECT_EQ(scanner.frameCount(), 5000);
    EXPECT_EQ(scanner.firstEstimatedFrame(), 768);
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(scanner.frameOffset(i), stream.offsets[size_t(i)]) << i;
    // An estimate may miss its header by a byte or two; a seek lands on the real one.
    for (int i : {768, 1000, 2501, 4999}) {
        EXPECT_LE(std::abs(int64_t(scanner.frameOffset(i)) - int64_t(stream.offsets[size_t(i)])), 417) << i;
        ASSERT_TRUE(scanner.seekFrame(i));
        EXPECT_EQ(scanner.frameOffset(i), stream.offsets[size_t(i)]) << i;
        EXPECT_EQ(scanner.currentFrame(), i);
    }
}

TEST_F(Mp3ScannerTest, ScansEveryFrameOfAVariableRateStream) {
    SyntheticStream stream;
    const uint32_t rates[] = {9, 5, 11, 14, 1};
    for (int i = 0; i < 2000; ++i)
        stream.frame(layer3Header(rates[i % 5], uint32_t(i & 1)));
    ASSERT_TRUE(scan(stream.bytes.bytes));
    EXPECT_TRUE(scanner.isVariableBitRate());
    ASSERT_EQ(scanner.frameCount(), 2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(scanner.frameOffset(i), stream.offsets[size_t(i)]) << i;
}

// Streams whose first 768 frames share one bit rate but whose rate changes further on, as files joined
// from two encodings do: every frame is found where it is, wherever the change lies. A stream that keeps its
// rate keeps the quick estimate.
TEST_F(Mp3ScannerTest, ScansTheRestWhenTheRateChangesAfterTheFirstFrames) {
    struct Run {
        int frames;
        uint32_t bitrateIndex; // 9: 128 kbit/s, 14: 320 kbit/s
    };
    struct Case {
        const char* what;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        {"128 then 320", {{900, 9}, {2000, 14}}},
        {"320 then 128", {{900, 14}, {3000, 9}}},
        {"128 with 320 at the end", {{4000, 9}, {300, 14}}},
        // 37 frames at 320 take the bytes of 92.5 at 128: what follows stands half a frame off the estimate.
        {"128 with a short stretch of 320", {{2500, 9}, {37, 14}, {2500, 9}}},
        // 400 frames at 320 take the bytes of exactly 1000 at 128: only a frame checked inside them tells.
        {"128 with a longer stretch of 320", {{2500, 9}, {400, 14}, {2500, 9}}},
        // A long mix with 52 s at 320 between checks an eighth of it apart: the checks a minute apart meet
        // it.
        {"a long mix with a stretch of 320", {{24000, 9}, {2000, 14}, {18000, 9}}},
        {"128 throughout", {{5000, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyntheticStream stream;
        for (const Run& run : c.runs)
            stream.run(run.frames, run.bitrateIndex);
        ASSERT_TRUE(scan(stream.bytes.bytes));
        const bool changes = c.runs.size() > 1;
        EXPECT_EQ(scanner.isVariableBitRate(), changes);
        ASSERT_EQ(scanner.frameCount(), int32_t(stream.offsets.size()));
        if (!changes) {
            EXPECT_EQ(scanner.firstEstimatedFrame(), 768);
            continue;
        }
        EXPECT_EQ(scanner.firstEstimatedFrame(), scanner.frameCount());
        for (size_t i = 0; i < stream.offsets.size(); ++i)
            ASSERT_EQ(scanner.frameOffset(int32_t(i)), stream.offsets[i]) << i;
    }
}

TEST_F(Mp3ScannerTest, TakesStraySyncWordsOnlyWhenTheLockedBitsMatch) {
    SyntheticStream stream;
    stream.frame(layer3Header(9));
    // Between two frames: sync words of another rate, of mono, and with a bad bit-rate index.
    for (uint32_t stray : {layer3Header(9, 0, 0, 1), layer3Header(9, 0, 3), layer3Header(15)})
        stream.bytes.u32(stray);
    stream.frame(layer3Header(9));
    stream.bytes.u32(layer3Header(1)); // this one matches and is taken for a frame
    stream.bytes.bytes.resize(stream.bytes.bytes.size() + 100, 0);
    stream.frame(layer3Header(9));
    ASSERT_TRUE(scan(stream.bytes.bytes));
    ASSERT_EQ(scanner.frameCount(), 4);
    EXPECT_EQ(scanner.frameOffset(1), stream.offsets[1]);
    EXPECT_EQ(scanner.frameOffset(2), stream.offsets[1] + 417);
    EXPECT_EQ(scanner.frameOffset(3), stream.offsets[2]);
}

TEST_F(Mp3ScannerTest, RefusesStreamsWithoutFrames) {
    ByteWriter mpeg25{{}, true};
    for (int i = 0; i < 50; ++i) {
        mpeg25.u32(0xFFE39000u); // only 11 sync bits
        mpeg25.bytes.resize(mpeg25.bytes.size() + 200, 0);
    }
    EXPECT_FALSE(scan(mpeg25.bytes));
    EXPECT_EQ(scanner.frameCount(), 0);
    EXPECT_FALSE(scanner.seekFrame(0));
    EXPECT_FALSE(scan(std::vector<uint8_t>(100000, 0xFF))); // sync words whose bit-rate index is 15
    EXPECT_FALSE(scan({'t', 'e', 'x', 't'}));
    EXPECT_FALSE(scan({}));
    std::vector<uint8_t> hugeTag = {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
    EXPECT_FALSE(scan(hugeTag));
}

TEST(Mp3StreamInfo, BitRateFromXingVbriOrTheFirstHeader) {
    ByteWriter frame{{}, true};
    frame.u32(layer3Header(9));
    frame.bytes.resize(417, 0);
    Mp3StreamInfo info;
    ASSERT_TRUE(info.prime(frame.bytes.data(), frame.bytes.size(), 100000));
    EXPECT_EQ(info.bitRate, 128000);

    // Xing in a stereo MPEG-1 frame: 1000 frames of 1152 samples at 44.1 kHz in 2,000,000 bytes.
    ByteWriter xing = frame;
    ByteWriter fields{{}, true};
    fields.text("Xing");
    fields.u32(3);
    fields.u32(1000);
    fields.u32(2000000);
    std::copy(fields.bytes.begin(), fields.bytes.end(), xing.bytes.begin() + 36);
    ASSERT_TRUE(info.prime(xing.bytes.data(), xing.bytes.size(), 3000000));
    EXPECT_EQ(info.frames, 1000);
    EXPECT_EQ(info.bitRate, int32_t(2000000.0 * 8 / (1000 * 1152 / 44100.0)));

    ByteWriter infoTag = xing; // a constant-rate "Info" header keeps the frame's own rate
    std::copy_n("Info", 4, infoTag.bytes.begin() + 36);
    ASSERT_TRUE(info.prime(infoTag.bytes.data(), infoTag.bytes.size(), 3000000));
    EXPECT_EQ(info.bitRate, 128000);

    ByteWriter vbri = frame;
    ByteWriter vfields{{}, true};
    vfields.text("VBRI");
    vfields.u16(1);
    vfields.u16(0);
    vfields.u16(75);
    vfields.u32(1000000);
    vfields.u32(500);
    std::copy(vfields.bytes.begin(), vfields.bytes.end(), vbri.bytes.begin() + 36);
    ASSERT_TRUE(info.prime(vbri.bytes.data(), vbri.bytes.size(), 3000000));
    EXPECT_EQ(info.bitRate, int32_t(1000000.0 * 8 / (500 * 1152 / 44100.0)));

    std::vector<uint8_t> noise(4096, 0x11);
    EXPECT_FALSE(info.prime(noise.data(), noise.size(), 4096));
}
