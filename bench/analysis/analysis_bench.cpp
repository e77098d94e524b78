// Track analysis speed: a 60-second WAV click track and a 60-second MP3 (the committed fixture's frames
// repeated) run through a deck player. The counter "realtime" is seconds of audio analysed per second.

#include "engine/analysis/DeckAnalysis.h"
#include "engine/deck/DeckPlayer.h"
#include "gp/src/Common/FileType.h"
#include "engine/testing/ClickTrack.h"
#include "engine/testing/DeckFiles.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double trackSeconds = 60.0;

// Created on first use and kept until the program exits, so the generated tracks stay on disk for
// every later run.
ScratchFolder& folder() {
    static ScratchFolder scratch;
    return scratch;
}

std::string wavTrack() {
    std::vector<uint32_t> beats = beatFrames(124.0, 120, 1000, 44);
    std::vector<int16_t> mono = clickTrack(beats, uint32_t(trackSeconds * 44100), 12000.0);
    std::vector<int16_t> stereo;
    // Each sample is written twice, as an interleaved left and right pair: 2,646,000 mono samples
    // become 5,292,000 values.
    for (int16_t s : mono) {
        stereo.push_back(s);
        stereo.push_back(s);
    }
    writeWav(folder().native("bench.wav"), stereo);
    return folder().path("bench.wav").fullPath();
}

std::string mp3Track() {
    std::ifstream in(std::string(SOURCES_FIXTURE_DIR) + "/cbr64-stereo-noinfo.mp3", std::ios::binary);
    std::vector<uint8_t> frames{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> out;
    // 116 frames of 1152 samples last about 3.03 s. 60 / 3.03 truncates to 19, and the added copy
    // makes 20, or 60.6 s, so the track is never shorter than trackSeconds.
    const double fixtureSeconds = 116 * 1152 / 44100.0;
    for (int i = 0; i < int(trackSeconds / fixtureSeconds) + 1; ++i)
        out.insert(out.end(), frames.begin(), frames.end());
    writeFile(folder().native("bench.mp3"), out);
    return folder().path("bench.mp3").fullPath();
}

// One deck is opened before the timed loop and reused for each pass, so opening it is not
// measured.
void analyseTrack(benchmark::State& state, const std::string& file) {
    initFileTypes();
    auto deck = std::make_unique<DeckPlayer>();
    if (!deck->open()) {
        state.SkipWithError("deck does not open");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        StripeData stripe;
        AudioId id;
        float bpm = 0.0f, quality = 0.0f, perceived = 0.0f, peak = 0.0f;
        int32_t length = 0, bitRate = 0;
        if (!analyseWithDeck(*deck, file, nullptr, stripe, &id, &bpm, &quality, &length, &perceived, &peak,
                             &bitRate)) {
            // SkipWithError does not leave the loop by itself, hence the break; the deck is still
            // closed below.
            state.SkipWithError("analysis failed");
            break;
        }
        // Adds the length the analysis reports, in whole seconds. Ten passes of 60 s in 4 s of
        // processor time give a "realtime" of 150.
        seconds += length;
    }
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    deck->close();
}

void BM_AnalyseWav(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; the
    // static builds the file once, outside the timed loop.
    static const std::string file = wavTrack();
    analyseTrack(state, file);
}

void BM_AnalyseMp3(benchmark::State& state) {
    static const std::string file = mp3Track();
    analyseTrack(state, file);
}

} // namespace

BENCHMARK(BM_AnalyseWav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseMp3)->Unit(benchmark::kMillisecond);
