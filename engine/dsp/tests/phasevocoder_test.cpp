// The key-lock stretcher as a deck drives it: hop choice, start offset, block contract, and what it does
// to real signals (alignment, pitch, duration, both processor roads).

#include "DspTestObjects.h"
#include "VocoderFeed.h"
#include "support/TestSignals.h"

#include "engine/dsp/PhaseVocoder.h"
#include "engine/dsp/RealFft.h"
#include "engine/dsp/VocoderCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int kRate = 44100;

DspPtr<PhaseVocoder> makeVocoder(int channels = 2, DspRoad road = defaultDspRoad()) {
    PhaseVocoder* v = nullptr;
    EXPECT_EQ(createPhaseVocoder(&v, 128, channels, road), DSP_OK);
    return DspPtr<PhaseVocoder>(v);
}

struct Stretched {
    std::vector<float> left, right;
    float ratio = 0.0f;
    int64_t consumed = 0;
};

// Renders outputFrames frames of source at ratio in 128-frame deck blocks.
Stretched stretch(const StereoSignal& source, float ratio, int64_t outputFrames,
                  DspRoad road = defaultDspRoad(), int channels = 2) {
    Stretched s;
    VocoderFeed feed(source.left.data(), source.right.data(), source.frames(), ratio, road, channels);
    EXPECT_TRUE(feed.ok());
    if (!feed.ok()) return s;
    s.ratio = feed.ratioInForce();
    s.left.resize(static_cast<size_t>(outputFrames));
    s.right.resize(static_cast<size_t>(outputFrames));
    for (int64_t at = 0; at + 128 <= outputFrames; at += 128) {
        if (!feed.renderBlock(ratio, s.left.data() + at, s.right.data() + at)) {
            ADD_FAILURE() << "block refused at " << at;
            break;
        }
    }
    s.consumed = feed.playPosition();
    return s;
}

double rms(const float* x, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += double{x[i]} * x[i];
    return std::sqrt(sum / n);
}

double rmsDifference(const float* a, const float* b, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double{a[i]} - b[i]) * (double{a[i]} - b[i]);
    return std::sqrt(sum / n);
}

// The frequency of the strongest bin of a Hann-windowed 8192-point FFT of x (8192 frames), in Hz.
double dominantFrequency(const float* x) {
    constexpr int n = 8192;
    RealFft* f = nullptr;
    EXPECT_EQ(createRealFft(&f, n, DspRoad::Generic), DSP_OK);
    DspPtr<RealFft> fft(f);
    std::vector<float> buffer(n);
    for (int i = 0; i < n; ++i)
        buffer[i] = x[i] * static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / n));
    fft->forward(buffer.data(), buffer.data());
    int best = 1;
    double bestPower = 0.0;
    for (int k = 1; k < n / 2; ++k) {
        const double re = buffer[static_cast<size_t>(fft->realIndex(k))];
        const double im = buffer[static_cast<size_t>(fft->imagIndex(k))];
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = k;
        }
    }
    return best * double{kRate} / n;
}

TEST(PhaseVocoderRatio, HopsFollowTheRatioThresholds) {
    struct Case {
        float wanted;
        int ha, hs;
        float inForce;
    };
    const Case cases[] = {
        {1.0f, 1024, 1024, 1.0f},        {0.9f, 1024, 920, 0.8984375f}, {0.25f, 1024, 256, 0.25f},
        {1.65f, 1024, 1688, 1.6484375f}, {1.66f, 512, 848, 1.65625f},   {2.0f, 512, 1024, 2.0f},
        {2.2f, 512, 1126, 2.19921875f},  {2.5f, 256, 640, 2.5f},        {3.2f, 256, 818, 3.1953125f},
        {3.3f, 128, 422, 3.296875f},     {4.2f, 128, 536, 4.1875f},
    };
    auto vocoder = makeVocoder();
    for (const Case& c : cases) {
        float ratio = c.wanted;
        ASSERT_EQ(vocoder->setRatio(&ratio), DSP_OK) << c.wanted;
        EXPECT_EQ(vocoder->analysisHop(), c.ha) << c.wanted;
        EXPECT_EQ(vocoder->synthesisHop(), c.hs) << c.wanted;
        EXPECT_FLOAT_EQ(ratio, c.inForce) << c.wanted;
        EXPECT_EQ(vocoder->outputPerChunk(), 2048 * c.hs / c.ha) << c.wanted;
    }
}

TEST(PhaseVocoderRatio, RefusedRatioChangesNothing) {
    auto vocoder = makeVocoder();
    float ratio = 1.5f;
    ASSERT_EQ(vocoder->setRatio(&ratio), DSP_OK);
    for (float refused : {4.25f, 0.2f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
        float r = refused;
        EXPECT_EQ(vocoder->setRatio(&r), DSP_PARAM_OUT_OF_RANGE) << refused;
        EXPECT_TRUE(r == refused || (std::isnan(r) && std::isnan(refused)));
        EXPECT_EQ(vocoder->synthesisHop(), 1536);
        EXPECT_FLOAT_EQ(vocoder->ratio(), 1.5f);
    }
    // The reset after a refusal still applies the start offset of the ratio in force.
    EXPECT_EQ(vocoder->reset(), DSP_OK);
    EXPECT_EQ(vocoder->bufferedInputFrames(), static_cast<int>((-(3072 / 2) - 1024) / 1.5f));
}

TEST(PhaseVocoderBlocks, FirstBlockAtRatioOneNeedsTwoChunksAndSilenceStaysSilent) {
    auto vocoder = makeVocoder();
    ASSERT_EQ(vocoder->reset(), DSP_OK);
    EXPECT_EQ(vocoder->setOutputFrames(128), 4096);
    std::vector<float> left(4096, 0.0f), right(4096, 0.0f);
    float* io[2] = {left.data(), right.data()};
    ASSERT_EQ(vocoder->process(io, 4096, io), 0);
    EXPECT_EQ(*std::max_element(left.begin(), left.begin() + 128), 0.0f);
    EXPECT_EQ(*std::min_element(right.begin(), right.begin() + 128), 0.0f);
    // 2048 finished frames minus one block are left: the next blocks need nothing.
    EXPECT_EQ(vocoder->setOutputFrames(128), 0);
    EXPECT_EQ(vocoder->process(io, 0, io), 0);
}

TEST(PhaseVocoderBlocks, InputIsAskedInWholeChunksAndEveryBlockIsDelivered) {
    const StereoSignal music = musicLike(kRate * 4, 3);
    for (float ratio : {0.25f, 0.5f, 0.8f, 1.0f, 1.3f, 2.0f, 3.0f, 4.2f}) {
        VocoderFeed feed(music.left.data(), music.right.data(), music.frames(), ratio, defaultDspRoad());
        ASSERT_TRUE(feed.ok());
        float l[256], r[256];
        for (int b = 0; b < 400; ++b) {
            const int frames = b % 3 == 0 ? 100 : 128 + b % 100; // a resampler asks for about 128
            EXPECT_EQ(feed.vocoder()->setOutputFrames(frames) % 2048, 0) << ratio;
            ASSERT_TRUE(feed.renderBlock(ratio, l, r, frames)) << ratio << " block " << b;
        }
    }
}

TEST(PhaseVocoderBlocks, ShortInputAnswersMinusOneAndWritesNothing) {
    auto vocoder = makeVocoder();
    ASSERT_EQ(vocoder->reset(), DSP_OK);
    ASSERT_EQ(vocoder->setOutputFrames(128), 4096);
    std::vector<float> left(4096, 0.25f), right(4096, 0.25f);
    float* io[2] = {left.data(), right.data()};
    EXPECT_EQ(vocoder->process(io, 2048, io), -1);
    EXPECT_EQ(left[0], 0.25f);
    EXPECT_EQ(vocoder->setOutputFrames(128), 2048) << "the first chunk was kept";
    EXPECT_EQ(vocoder->process(io, 2048, io), 0);
    // More than the buffers hold is refused without touching them.
    std::vector<float> huge(PhaseVocoder::kCapacity + 1, 0.0f);
    float* big[2] = {huge.data(), huge.data()};
    EXPECT_EQ(vocoder->setOutputFrames(128), 0);
    EXPECT_EQ(vocoder->process(big, PhaseVocoder::kCapacity + 1, big), -1);
    EXPECT_EQ(vocoder->process(big, -5, big), -1);
    EXPECT_EQ(vocoder->process(io, 0, io), 0);
}

TEST(PhaseVocoderCreate, RefusesImpossibleShapes) {
    PhaseVocoder* v = reinterpret_cast<PhaseVocoder*>(&v);
    EXPECT_EQ(createPhaseVocoder(&v, 128, 3), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(createPhaseVocoder(&v, 128, 0), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(createPhaseVocoder(&v, -1, 2), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(createPhaseVocoder(&v, PhaseVocoder::kMaxOutputFrames + 1, 2), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(v, nullptr);
}

// At ratio 1.0 output frame i is input frame i again, on both roads, stereo and mono. The signal has no
// content below 100 Hz: the vocoder passes the lowest bin as its absolute value.
TEST(PhaseVocoderSound, RatioOneGivesTheInputBackAligned) {
    StereoSignal tones;
    tones.left = sineWave(kRate * 3, kRate / 440.0, 0.4f);
    tones.right = sineWave(kRate * 3, kRate / 1234.5, 0.3f, 1.0);
    for (size_t i = 0; i < tones.left.size(); ++i)
        tones.left[i] += 0.2f * tones.right[i];
    for (DspRoad road : {DspRoad::Generic, DspRoad::Sse}) {
        for (int channels : {1, 2}) {
            const Stretched out = stretch(tones, 1.0f, kRate * 2, road, channels);
            ASSERT_EQ(out.ratio, 1.0f);
            const int from = 4096, n = kRate;
            const double level = rms(tones.left.data() + from, n);
            EXPECT_LT(rmsDifference(out.left.data() + from, tones.left.data() + from, n), 1e-3 * level);
            if (channels == 2) {
                EXPECT_LT(rmsDifference(out.right.data() + from, tones.right.data() + from, n), 1e-3 * level);
            }
        }
    }
}

// Synthesis phases advance by up to 3200 rad a hop in the top bins; kept unfolded they would lose their
// precision within a minute.
TEST(PhaseVocoderSound, RatioOneStaysExactOverLongPlay) {
    StereoSignal tones;
    tones.left = sineWave(kRate * 62, kRate / 440.0, 0.2f);
    tones.right = sineWave(kRate * 62, kRate / 15000.0, 0.2f);
    for (double hz : {3000.0, 9000.0, 18000.0}) {
        const std::vector<float> more = sineWave(kRate * 62, kRate / hz, 0.1f);
        for (size_t i = 0; i < more.size(); ++i)
            tones.left[i] += more[i];
    }
    const Stretched out = stretch(tones, 1.0f, kRate * 61);
    const int from = kRate * 60, n = kRate / 2;
    EXPECT_LT(rmsDifference(out.left.data() + from, tones.left.data() + from, n),
              5e-4 * rms(tones.left.data() + from, n));
    EXPECT_LT(rmsDifference(out.right.data() + from, tones.right.data() + from, n),
              5e-4 * rms(tones.right.data() + from, n));
}

TEST(PhaseVocoderSound, SideOnlyInLeftLeavesTheRightSilent) {
    const std::vector<float> left = musicLike(kRate * 2, 9).left;
    StereoSignal s{left, std::vector<float>(left.size(), 0.0f)};
    for (float ratio : {1.0f, 1.3f, 0.7f}) {
        const Stretched out = stretch(s, ratio, kRate);
        EXPECT_GT(rms(out.left.data() + 8192, 8192), 0.01) << ratio;
        EXPECT_LT(rms(out.right.data(), kRate), 1e-7) << ratio;
    }
}

TEST(PhaseVocoderSound, SineKeepsItsPitch) {
    const double hz = 440.0;
    StereoSignal s;
    s.left = sineWave(kRate * 6, kRate / hz, 0.5f);
    s.right = s.left;
    for (DspRoad road : {DspRoad::Generic, DspRoad::Sse}) {
        for (float ratio : {0.5f, 0.8f, 1.5f, 3.0f}) {
            const Stretched out = stretch(s, ratio, static_cast<int64_t>(kRate * 2.5f * ratio), road);
            const float* steady = out.left.data() + static_cast<int64_t>(kRate * ratio);
            EXPECT_NEAR(dominantFrequency(steady), hz, double{kRate} / 8192) << ratio;
            EXPECT_NEAR(rms(steady, 8192), 0.5 / std::sqrt(2.0), 0.1) << ratio;
        }
    }
}

// Over ten seconds every input frame gives ratio output frames, and an attack lands at its time x ratio.
TEST(PhaseVocoderSound, DurationAndTimingFollowTheRatio) {
    constexpr int attackAt = kRate * 5;
    const std::vector<float> a = attack(kRate * 12, attackAt, 4);
    const StereoSignal s{a, a};
    for (float ratio : {0.5f, 0.8f, 1.0f, 1.5f, 2.0f, 3.0f, 4.2f}) {
        const int64_t outputFrames = static_cast<int64_t>(kRate * 10 * ratio) / 128 * 128;
        const Stretched out = stretch(s, ratio, outputFrames);
        const double expected = static_cast<double>(outputFrames) / out.ratio;
        EXPECT_NEAR(static_cast<double>(out.consumed), expected, 2048 + 2560) << ratio;
        const auto loud =
            std::find_if(out.left.begin(), out.left.end(), [](float v) { return std::fabs(v) > 0.4f; });
        ASSERT_NE(loud, out.left.end()) << ratio;
        EXPECT_NEAR(static_cast<double>(loud - out.left.begin()), attackAt * out.ratio,
                    1024.0 * out.ratio + 256)
            << ratio;
    }
}

// Magnitudes of Hann-windowed 4096-point frames every 2048 frames, one vector per frame.
std::vector<std::vector<double>> spectrogram(const std::vector<float>& x) {
    constexpr int n = 4096;
    RealFft* f = nullptr;
    EXPECT_EQ(createRealFft(&f, n, DspRoad::Generic), DSP_OK);
    DspPtr<RealFft> fft(f);
    std::vector<std::vector<double>> frames;
    std::vector<float> buffer(n);
    for (size_t at = 0; at + n <= x.size(); at += n / 2) {
        for (int i = 0; i < n; ++i)
            buffer[i] =
                x[at + static_cast<size_t>(i)] * static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / n));
        fft->forward(buffer.data(), buffer.data());
        std::vector<double> magnitude(n / 2);
        for (int k = 1; k < n / 2; ++k)
            magnitude[static_cast<size_t>(k)] = std::hypot(buffer[static_cast<size_t>(fft->realIndex(k))],
                                                           buffer[static_cast<size_t>(fft->imagIndex(k))]);
        frames.push_back(std::move(magnitude));
    }
    return frames;
}

// The distance of two spectrograms relative to the first one's energy.
double spectralDistance(const std::vector<float>& a, const std::vector<float>& b) {
    const auto sa = spectrogram(a), sb = spectrogram(b);
    double difference = 0.0, energy = 0.0;
    for (size_t f = 0; f < sa.size(); ++f) {
        for (size_t k = 0; k < sa[f].size(); ++k) {
            difference += (sa[f][k] - sb[f][k]) * (sa[f][k] - sb[f][k]);
            energy += sa[f][k] * sa[f][k];
        }
    }
    return std::sqrt(difference / energy);
}

// The roads round differently, so a peak decision near its threshold may fall the other way and leave
// a bin with another phase: away from ratio 1.0 the roads agree in what is heard (the short-time
// magnitudes), not sample for sample.
TEST(PhaseVocoderSound, BothRoadsAgree) {
    const StereoSignal music = musicLike(kRate * 4, 11);
    for (float ratio : {0.5f, 0.8f, 1.0f, 1.5f, 3.0f}) {
        const int64_t frames = static_cast<int64_t>(kRate * 3 * ratio) / 128 * 128;
        const Stretched generic = stretch(music, ratio, frames, DspRoad::Generic);
        const Stretched sse = stretch(music, ratio, frames, DspRoad::Sse);
        if (ratio == 1.0f) {
            const int n = static_cast<int>(frames);
            EXPECT_LT(rmsDifference(generic.left.data(), sse.left.data(), n),
                      1e-4 * rms(generic.left.data(), n));
        }
        EXPECT_LT(spectralDistance(generic.left, sse.left), 0.02) << ratio;
        EXPECT_LT(spectralDistance(generic.right, sse.right), 0.02) << ratio;
    }
}

// The stretcher as it ran before its work was spread over the blocks: every chunk run whole by
// runVocoderCore as soon as a block needs any of it, and every ratio handed to the core at once. The
// spread stretcher must give exactly its samples.
class WholeChunkStretcher {
public:
    explicit WholeChunkStretcher(DspRoad road) {
        EXPECT_EQ(createVocoderCore(&core_, 2048, 2048, 1024, 1024, 2, 100.0f, 2, road), DSP_OK);
        for (int c = 0; c < 2; ++c) {
            input_[c].assign(PhaseVocoder::kCapacity, 0.0f);
            output_[c].assign(PhaseVocoder::kHeadroom + PhaseVocoder::kCapacity, 0.0f);
        }
    }
    ~WholeChunkStretcher() { freeVocoderCore(core_); }
    WholeChunkStretcher(const WholeChunkStretcher&) = delete;
    WholeChunkStretcher& operator=(const WholeChunkStretcher&) = delete;

    DspResult setRatio(float* ratio) {
        const float wanted = *ratio;
        if (!(wanted >= PhaseVocoder::kMinRatio && wanted <= PhaseVocoder::kMaxRatio))
            return DSP_PARAM_OUT_OF_RANGE;
        const int ha = wanted <= 1.65f ? 1024 : wanted <= 2.2f ? 512 : wanted <= 3.2f ? 256 : 128;
        const int hs = static_cast<int>(wanted * static_cast<float>(ha)) & ~1;
        const int perChunk = 2048 * hs / ha;
        const float inForce = static_cast<float>(hs) / static_cast<float>(ha);
        const DspResult result = setVocoderCoreParams(core_, 2048, perChunk, ha, hs, inForce * 100.0f);
        if (result != DSP_OK) return result;
        perChunk_ = perChunk;
        ratio_ = inForce;
        *ratio = inForce;
        if (startPending_) {
            startPending_ = false;
            outputFill_ = -(perChunk / 2) - 1024;
        }
        return DSP_OK;
    }
    int setOutputFrames(int frames) {
        outputFrames_ = frames;
        if (outputFill_ >= outputFrames_) return 0;
        return (outputFrames_ - outputFill_ + perChunk_ - 1) / perChunk_ * 2048;
    }
    int process(float* const* io, int frames) {
        for (int i = 0; i < frames; ++i) {
            input_[0][static_cast<size_t>(inputFill_ + i)] = 0.5f * io[0][i] + 0.5f * io[1][i];
            input_[1][static_cast<size_t>(inputFill_ + i)] = 0.5f * io[0][i] - 0.5f * io[1][i];
        }
        inputFill_ += frames;
        while (outputFill_ < outputFrames_ && inputFill_ >= 2048) {
            const float* in[2] = {input_[0].data(), input_[1].data()};
            float* out[2] = {output_[0].data() + PhaseVocoder::kHeadroom + outputFill_,
                             output_[1].data() + PhaseVocoder::kHeadroom + outputFill_};
            runVocoderCore(core_, in, out);
            inputFill_ -= 2048;
            for (auto& channel : input_)
                std::memmove(channel.data(), channel.data() + 2048, sizeof(float) * size_t(inputFill_));
            outputFill_ += perChunk_;
        }
        if (outputFill_ < outputFrames_) return -1;
        for (int i = 0; i < outputFrames_; ++i) {
            const float m = output_[0][size_t(PhaseVocoder::kHeadroom + i)];
            const float s = output_[1][size_t(PhaseVocoder::kHeadroom + i)];
            io[0][i] = m + s;
            io[1][i] = m - s;
        }
        outputFill_ -= outputFrames_;
        for (auto& channel : output_) {
            float* front = channel.data() + PhaseVocoder::kHeadroom;
            std::memmove(front, front + outputFrames_, sizeof(float) * size_t(outputFill_));
        }
        return 0;
    }
    DspResult reset() {
        startPending_ = true;
        inputFill_ = outputFill_ = 0;
        resetVocoderCore(core_);
        float ratio = ratio_;
        return setRatio(&ratio);
    }

private:
    VocoderCore* core_ = nullptr;
    std::vector<float> input_[2], output_[2];
    float ratio_ = 1.0f;
    int perChunk_ = 2048, outputFrames_ = 128, inputFill_ = 0, outputFill_ = 0;
    bool startPending_ = true;
};

// One deck's script: the wanted ratio, the block size and a seek, block by block.
struct SpreadScriptStep {
    int blocks;
    float ratio;
    int frames;
    bool seekFirst;
};

// Runs the script through the spread stretcher and the whole-chunk one side by side (the deck's calling
// order, the source read on from where the last block left it) and compares every block sample for
// sample; also answers the most analysis frames one block ran after the first of each step.
int compareWithWholeChunks(const StereoSignal& music, const std::vector<SpreadScriptStep>& script,
                           DspRoad road) {
    auto spread = makeVocoder(2, road);
    WholeChunkStretcher whole(road);
    std::vector<float> a[2], b[2];
    for (auto& v : a)
        v.assign(PhaseVocoder::kCapacity, 0.0f);
    for (auto& v : b)
        v.assign(PhaseVocoder::kCapacity, 0.0f);
    // Made as the deck makes it: a block of silence, then a reset.
    float* ioA[2] = {a[0].data(), a[1].data()};
    float* ioB[2] = {b[0].data(), b[1].data()};
    spread->setOutputFrames(128);
    spread->process(ioA, 128, ioA);
    spread->reset();
    whole.setOutputFrames(128);
    whole.process(ioB, 128);
    whole.reset();
    int64_t position = 0;
    float last = 0.0f;
    int mostFrames = 0;
    int blockNumber = 0;
    for (const SpreadScriptStep& step : script) {
        if (step.seekFirst) {
            EXPECT_EQ(spread->reset(), whole.reset());
            position = (position * 7) % (music.frames() / 2);
        }
        for (int n = 0; n < step.blocks; ++n, ++blockNumber) {
            const long long before = spread->framesRun();
            if (step.ratio != last) {
                float ra = step.ratio, rb = step.ratio;
                EXPECT_EQ(spread->setRatio(&ra), whole.setRatio(&rb));
                EXPECT_EQ(ra, rb);
            }
            const int needed = spread->setOutputFrames(step.frames);
            EXPECT_EQ(needed, whole.setOutputFrames(step.frames)) << "block " << blockNumber;
            if (needed > PhaseVocoder::kCapacity || position + needed > music.frames()) {
                ADD_FAILURE() << "the script runs past the source at block " << blockNumber;
                return mostFrames;
            }
            for (int c = 0; c < 2; ++c) {
                const std::vector<float>& source = c == 0 ? music.left : music.right;
                std::copy_n(source.begin() + position, needed, a[c].begin());
                std::copy_n(source.begin() + position, needed, b[c].begin());
            }
            position += needed;
            EXPECT_EQ(spread->process(ioA, needed, ioA), whole.process(ioB, needed)) << "block " << blockNumber;
            for (int c = 0; c < 2; ++c)
                if (std::memcmp(a[c].data(), b[c].data(), sizeof(float) * size_t(step.frames)) != 0) {
                    ADD_FAILURE() << "block " << blockNumber << " channel " << c << " differs";
                    return mostFrames;
                }
            if (n > 0 || step.ratio == last)
                mostFrames = std::max(mostFrames, static_cast<int>(spread->framesRun() - before));
            last = step.ratio;
        }
    }
    return mostFrames;
}

// Every tempo a deck plays (the ratio is its inverse), steady and changing within chunks, across the
// analysis hop thresholds, with seeks and with crossfade-sized and larger blocks: the same samples as
// whole chunks, to the bit, on both roads.
TEST(PhaseVocoderSpread, GivesTheSamplesOfWholeChunks) {
    const StereoSignal music = musicLike(kRate * 30, 5);
    const std::vector<SpreadScriptStep> script = {
        {400, 1.0f / 0.3f, 128, false}, // 16 frames a chunk
        {37, 1.0f / 0.31f, 129, false}, // a ratio change in the middle of a chunk, same hop
        {5, 1.0f / 0.305f, 128, false},
        {3, 1.0f / 0.3f, 130, false},
        {90, 2.5f, 128, false},          // a new analysis hop during a chunk
        {60, 1.0f / 0.5f, 136, false},   //
        {200, 1.0f / 1.08f, 128, false}, // from 512 back to 1024
        {1, 1.0f / 1.07f, 128, false},   // ratio changes block after block
        {1, 1.0f / 1.06f, 128, false},
        {1, 1.0f / 1.05f, 128, false},
        {150, 1.0f, 96, false},
        {120, 1.0f / 2.0f, 128, true}, // a seek
        {40, 4.2f, 128, false},
        {80, 0.25f, 700, true}, // a seek and blocks of several frames
        {200, 1.0f / 0.92f, 128, false},
    };
    for (DspRoad road : {DspRoad::Generic, DspRoad::Sse})
        compareWithWholeChunks(music, script, road);
}

// A 128-frame block pays for one analysis frame at most in steady play, at every tempo, where whole
// chunks cost 2 to 16 frames in one block.
TEST(PhaseVocoderSpread, ABlockRunsOneAnalysisFrameAtMost) {
    const StereoSignal music = musicLike(kRate * 30, 6);
    for (float tempo : {0.3f, 0.4f, 0.5f, 0.75f, 1.0f, 1.08f, 1.5f, 2.0f}) {
        const std::vector<SpreadScriptStep> script = {{600, 1.0f / tempo, 128, false}};
        EXPECT_EQ(compareWithWholeChunks(music, script, defaultDspRoad()), 1) << tempo;
    }
}

} // namespace
