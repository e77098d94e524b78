// MP3 files whose bit rate changes after the frames the scanner reads first, as files joined from two
// encodings are, made by lame from a rising tone whose pitch tells the second it was made at: 22 s at one
// rate, then 30 s at another, joined both ways, and the same 52 s in one constant-rate file. On a deck,
// each shows the length the decoder gives it, a seek to the middle of it plays its middle, and a block a
// seek reaches is the block read from the start of the file.

#include "engine/deck/DeckPlayer.h"
#include "engine/sources/Mp3Decoder.h"
#include "engine/sources/Mp3Source.h"
#include "engine/sources/Mp3StreamScanner.h"
#include "engine/testing/DeckFiles.h"
#include "engine/testing/LameFiles.h"
#include "gp/src/Common/FileType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t toneRate = 44100;
constexpr double firstPartSeconds = 22.0;
constexpr double secondPartSeconds = 30.0;
constexpr int32_t block = 1152;

// The tone: 200 Hz at the start, 20 Hz higher each second.
double toneSecondOfPitch(double hz) {
    return (hz - 200.0) / 20.0;
}

std::vector<int16_t> risingTone(double fromSecond, double seconds) {
    const auto frames = static_cast<size_t>(seconds * toneRate);
    std::vector<int16_t> samples(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = fromSecond + double(i) / toneRate;
        const auto v =
            static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * (200.0 * t + 10.0 * t * t))));
        samples[2 * i] = v;
        samples[2 * i + 1] = v;
    }
    return samples;
}

std::vector<uint8_t> readAll(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every block of the file as the decoder gives it fed from the first byte to the last: interleaved stereo.
std::vector<int16_t> decodeWhole(const std::string& native) {
    const std::vector<uint8_t> bytes = readAll(native);
    std::vector<int16_t> samples;
    Mp3Decoder decoder;
    if (!Mp3Decoder::succeeded(decoder.create())) return samples;
    int16_t frame[Mp3Decoder::maxFrameBytes / 2];
    size_t fed = 0;
    for (;;) {
        size_t produced = 0;
        const Mp3Decoder::Result result = decoder.decodeFrame(frame, produced);
        if (result == Mp3Decoder::Result::Frame) {
            samples.insert(samples.end(), frame, frame + produced / 2);
            continue;
        }
        const size_t n = std::min(decoder.inputCapacity(), bytes.size() - fed);
        if (result == Mp3Decoder::Result::Failed || n == 0) return samples;
        decoder.feed(bytes.data() + fed, n);
        fed += n;
    }
}

// The pitch of the left channel from its zero crossings: crossings counted between the first and the last.
double pitchOf(const std::vector<float>& left, size_t from, size_t count) {
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < from + count && i < left.size(); ++i) {
        const float a = left[i - 1];
        const float b = left[i];
        if ((a < 0.0f) == (b < 0.0f)) continue;
        const double at = double(i - 1) + a / double(a - b);
        if (first < 0.0) first = at;
        last = at;
        ++crossings;
    }
    return crossings > 1 ? (crossings - 1) * 0.5 * toneRate / (last - first) : 0.0;
}

struct Joined {
    const char* name;
    const char* firstRate;
    const char* secondRate; // nullptr: one encoding of the whole tone
};

class Mp3RateChange : public ::testing::TestWithParam<Joined> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(initFileTypes()); }
    static void TearDownTestSuite() { exitFileTypes(); }

    // The file of the case, made by lame; the parts of a joined file are two encodings put end to end.
    bool make(const Joined& c) {
        const std::vector<std::string> plain{"-t", "--cbr", "--resample", "44.1", "-b"};
        auto encode = [&](const std::vector<int16_t>& tone, const char* rate, const std::string& out) {
            std::vector<std::string> options = plain;
            options.push_back(rate);
            return encodeWithLame(tone, toneRate, options, out);
        };
        const std::vector<int16_t> first = risingTone(0.0, firstPartSeconds);
        const std::vector<int16_t> second = risingTone(firstPartSeconds, secondPartSeconds);
        if (!c.secondRate) {
            std::vector<int16_t> whole = first;
            whole.insert(whole.end(), second.begin(), second.end());
            return encode(whole, c.firstRate, file());
        }
        if (!encode(first, c.firstRate, folder.native("a.mp3")) ||
            !encode(second, c.secondRate, folder.native("b.mp3")))
            return false;
        std::vector<uint8_t> joined = readAll(folder.native("a.mp3"));
        const std::vector<uint8_t> b = readAll(folder.native("b.mp3"));
        joined.insert(joined.end(), b.begin(), b.end());
        writeFile(file(), joined);
        return true;
    }
    std::string file() const { return folder.native("track.mp3"); }

    ScratchFolder folder;
};

TEST_P(Mp3RateChange, TheDeckShowsTheDecodedLengthAndASeekToTheMiddlePlaysTheMiddle) {
    const Joined& c = GetParam();
    ASSERT_TRUE(make(c)) << "lame did not make the file";
    const std::vector<int16_t> decoded = decodeWhole(file());
    const int32_t decodedBlocks = static_cast<int32_t>(decoded.size() / (2 * block));
    ASSERT_GT(decodedBlocks, 1500);
    const double decodedSeconds = double(decodedBlocks) * block / toneRate;

    auto deck = std::make_unique<DeckPlayer>();
    ASSERT_TRUE(deck->open());
    ASSERT_TRUE(deck->load(folder.path("track.mp3").fullPath().c_str(), nullptr));
    const int32_t blocks = static_cast<int32_t>(deck->lengthFrames() / block);
    std::printf("%s: %d blocks for %d decoded (%.2f s shown for %.2f s)\n", c.name, blocks, decodedBlocks,
                deck->lengthSeconds(), decodedSeconds);
    EXPECT_LE(std::abs(blocks - decodedBlocks), 1);
    EXPECT_NEAR(deck->lengthSeconds(), decodedSeconds, double(block) / toneRate + 1e-3);

    // The seek bar to 50 %, as the deck panel sets it, and the deck started: the pitch it plays tells
    // which second of the tone it reached.
    deck->setScrubPosition(deck->lengthSeconds() / 2.0f);
    deck->play();
    AudioBlock left;
    AudioBlock right;
    ASSERT_TRUE(left.init(DeckPlayer::periodFrames, toneRate) &&
                right.init(DeckPlayer::periodFrames, toneRate));
    std::vector<float> out;
    for (int period = 0; period < 200; ++period) {
        deck->render(left, right);
        out.insert(out.end(), left.data, left.data + DeckPlayer::periodFrames);
        deck->stream(50);
    }
    // From the first sound on, after the fade-in.
    size_t start = 0;
    while (start < out.size() && std::fabs(out[start]) < 0.01f)
        ++start;
    ASSERT_LT(start + 8192, out.size());
    const double heard = toneSecondOfPitch(pitchOf(out, start + 2048, 4096));
    const double wanted = decodedSeconds / 2.0 + 4096.0 / toneRate;
    std::printf("%s: the middle (%.2f s of the tone) plays second %.2f\n", c.name, wanted, heard);
    EXPECT_NEAR(heard, wanted, 0.25);
    deck->close();
}

// The source's blocks after a seek, against the file decoded from its start, and the index the scanner
// built: a joined file is scanned frame by frame, a constant-rate file keeps its quick estimate.
TEST_P(Mp3RateChange, ASeekReachesTheBlockReadFromTheStart) {
    const Joined& c = GetParam();
    ASSERT_TRUE(make(c)) << "lame did not make the file";
    const std::vector<int16_t> decoded = decodeWhole(file());
    const auto decodedBlocks = static_cast<int32_t>(decoded.size() / (2 * block));

    Mp3StreamScanner scanner;
    ASSERT_TRUE(scanner.open(folder.path("track.mp3")));
    EXPECT_EQ(scanner.firstEstimatedFrame(),
              c.secondRate ? scanner.frameCount() : int32_t(Mp3StreamScanner::firstPassFrames));
    EXPECT_EQ(scanner.isVariableBitRate(), c.secondRate != nullptr);

    Mp3Source source;
    ASSERT_TRUE(source.open(folder.path("track.mp3").fullPath().c_str()));
    ASSERT_EQ(source.blockSize(), block);
    std::vector<int16_t> left(block);
    std::vector<int16_t> right(block);
    for (int32_t n : {decodedBlocks / 3, decodedBlocks / 2, decodedBlocks / 2 + 7, 2 * decodedBlocks / 3,
                      decodedBlocks - 2}) {
        SCOPED_TRACE(n);
        source.seekBlock(n);
        ASSERT_EQ(source.readBlock(left.data(), right.data()), uint32_t(block));
        int32_t differing = 0;
        for (int32_t i = 0; i < block; ++i)
            if (left[size_t(i)] != decoded[2 * (size_t(n) * block + size_t(i))]) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(JoinedAndPlain, Mp3RateChange,
                         ::testing::Values(Joined{"128 then 320 kbit/s", "128", "320"},
                                           Joined{"320 then 128 kbit/s", "320", "128"},
                                           Joined{"128 kbit/s throughout", "128", nullptr}),
                         [](const ::testing::TestParamInfo<Joined>& info) {
                             return info.param.secondRate == nullptr             ? std::string("Plain")
                                    : std::string(info.param.firstRate) == "128" ? std::string("LowThenHigh")
                                                                                 : std::string("HighThenLow");
                         });

} // namespace
