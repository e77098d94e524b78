// dsp-stretch --mode marker|grid|pv --ratio R in.wav out.wav
// Stretches a 16-bit WAV file to R times its length with the deck's marker stretcher, fed in 128-frame
// blocks exactly as a deck feeds it ("grid" places a marker every 1024 frames instead of analysing), so
// that the result can be listened to. "pv" uses the deck's key-lock stretcher (the phase vocoder).

#include "VocoderFeed.h"
#include "support/DeckStretchFeed.h"
#include "tools/common/WavFile.h"

#include "engine/dsp/MarkerStretcher.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 128;

struct Options {
    bool grid = false;
    bool pv = false;
    // Zero means that no ratio was given; parse refuses to go on with it.
    float ratio = 0.0f;
    std::string in;
    std::string out;
};

int usage() {
    std::fprintf(stderr, "usage: dsp-stretch --mode marker|grid|pv --ratio R in.wav out.wav\n"
                         "  R: output length / input length, from 0.125 to 8 (pv: 0.25 to 4.2)\n");
    return 2;
}

// Accepts only text that is a number to its last character. "nan" parses but fails both
// comparisons, and "inf" fails the upper one.
bool parseRatio(const char* text, float& ratio) {
    const char* end = text + std::strlen(text);
    auto [stop, ec] = std::from_chars(text, end, ratio);
    return ec == std::errc() && stop == end && ratio >= MarkerStretcher::kMinRate &&
           ratio <= MarkerStretcher::kMaxRate;
}

bool parse(int argc, char** argv, Options& o) {
    int i = 1;
    // Options are read as name and value pairs up to the first word without "--". For "--mode pv
    // --ratio 1.5 in.wav out.wav" argc is 7 and i stops at 5, so the test below finds exactly two
    // words left. Without --mode the marker stretcher is used.
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (std::strcmp(argv[i], "--mode") == 0 && std::strcmp(argv[i + 1], "marker") == 0)
            o.grid = false;
        else if (std::strcmp(argv[i], "--mode") == 0 && std::strcmp(argv[i + 1], "grid") == 0)
            o.grid = true;
        else if (std::strcmp(argv[i], "--mode") == 0 && std::strcmp(argv[i + 1], "pv") == 0)
            o.pv = true;
        else if (std::strcmp(argv[i], "--ratio") != 0 || !parseRatio(argv[i + 1], o.ratio))
            return false;
    }
    if (i + 2 != argc || o.ratio == 0.0f) return false;
    // The narrower range of the vocoder can be checked only after the loop, since --ratio may come
    // before --mode.
    if (o.pv && (o.ratio < PhaseVocoder::kMinRatio || o.ratio > PhaseVocoder::kMaxRatio)) return false;
    o.in = argv[i];
    o.out = argv[i + 1];
    return true;
}

// The tools' WAV files keep interleaved 16-bit samples; the stretcher takes one float array a channel.
bool toChannels(const WavAudio& audio, std::vector<float>& left, std::vector<float>& right) {
    if (audio.channels < 1 || audio.channels > 2) return false;
    const size_t frames = audio.frames();
    left.resize(frames);
    right.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1. Mono input fills
        // both channels with the same samples, because the stretchers take a pair.
        left[i] = audio.samples[i * static_cast<size_t>(audio.channels)] / 32768.0f;
        right[i] = audio.channels == 2 ? audio.samples[i * 2 + 1] / 32768.0f : left[i];
    }
    return true;
}

int16_t toSample(float v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return usage();
    WavAudio audio;
    std::string error;
    std::vector<float> left, right;
    if (!readWav(options.in, audio, error)) {
        std::fprintf(stderr, "dsp-stretch: %s\n", error.c_str());
        return 1;
    }
    if (!toChannels(audio, left, right)) {
        std::fprintf(stderr, "dsp-stretch: only mono and stereo files can be stretched\n");
        return 1;
    }
    const int64_t inputFrames = static_cast<int64_t>(left.size());
    // The ratio multiplies the length: 44100 frames at 1.5 give 66150. The sum is done in double
    // because a float cannot hold every large frame count exactly.
    const int64_t outputFrames = std::llround(static_cast<double>(inputFrames) * options.ratio);
    // The stretchers get bare pointers into left and right, so the two vectors must not be resized
    // or destroyed while rendering goes on. This feed is made in pv mode too, and has to be ok
    // even there.
    DeckStretchFeed feed(left.data(), right.data(), inputFrames, options.grid);
    std::unique_ptr<VocoderFeed> vocoder;
    if (options.pv)
        vocoder = std::make_unique<VocoderFeed>(left.data(), right.data(), inputFrames, options.ratio,
                                                defaultDspRoad());
    if (!feed.ok() || (vocoder && !vocoder->ok())) {
        std::fprintf(stderr, "dsp-stretch: cannot make the stretcher\n");
        return 1;
    }
    WavAudio result;
    // A mono input gives a mono result, although two channels are always rendered.
    result.channels = audio.channels;
    result.sampleRate = audio.sampleRate;
    result.samples.reserve(static_cast<size_t>(outputFrames * audio.channels));
    float l[kBlock], r[kBlock];
    // Past the input's end the feed reads silence, which carries the last segments out.
    for (int64_t at = 0; at < outputFrames; at += kBlock) {
        // The vocoder's presence selects the stretcher for every block. Nothing is written to the
        // output path if a block fails.
        if (!(vocoder ? vocoder->renderBlock(options.ratio, l, r) : feed.renderBlock(options.ratio, l, r))) {
            std::fprintf(stderr, "dsp-stretch: the stretcher refused a block at output frame %lld\n",
                         static_cast<long long>(at));
            return 1;
        }
        // Blocks are rendered whole and the last one is cut to length: for 1000 output frames the
        // eighth block starts at 896 and only 104 of its 128 frames are kept.
        for (int64_t i = 0; i < kBlock && at + i < outputFrames; ++i) {
            result.samples.push_back(toSample(l[i]));
            if (audio.channels == 2) result.samples.push_back(toSample(r[i]));
        }
    }
    if (!writeWav(options.out, result, error)) {
        std::fprintf(stderr, "dsp-stretch: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %lld frames in, %lld frames out (ratio %g)\n", options.out.c_str(),
                static_cast<long long>(inputFrames), static_cast<long long>(outputFrames), options.ratio);
    return 0;
}
