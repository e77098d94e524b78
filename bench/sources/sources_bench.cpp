// Opening an MP3 with its frame index, and decoding speed of the track sources in multiples of real time.
// The long MP3s are the frames of the committed fixtures repeated to ten minutes.

#include "engine/sources/AiffSource.h"
#include "engine/sources/Mp3Source.h"
#include "engine/sources/WavSource.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Times opening and decoding on tracks built on the spot. The benchmarks keep their input path in
// a function-local static, so a track is made once, outside the timed loop, however often the
// library calls the function. MP3 input is a fixture repeated; WAV and AIFF input is a header
// assembled by put and followed by constant samples. All of it goes through writeTemp, which
// records the file in tempFiles for removal at exit and returns the path that openIndexed or
// decodeAll opens.
std::vector<uint8_t> readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The benchmark's own files, removed when it ends.
struct TempFiles {
    std::vector<std::string> names;
    // Passing an error_code picks the overload that does not throw on a file system error, so a
    // file already gone cannot end the program from a destructor.
    ~TempFiles() {
        std::error_code ignored;
        for (const std::string& name : names)
            std::filesystem::remove(name, ignored);
    }
} tempFiles;

std::string writeTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string native = (std::filesystem::temp_directory_path() / name).string();
    // Recorded before the write, so a file that was only partly written is removed as well.
    tempFiles.names.push_back(native);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // source opens the path.
    std::ofstream(native, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Path path;
    fromNative(native, path);
    return path.fullPath();
}

// A fixture repeated to the given length.
std::string longMp3(const char* fixture, double seconds, const char* name) {
    std::vector<uint8_t> frames = readFile(std::string(SOURCES_FIXTURE_DIR) + "/" + fixture);
    std::vector<uint8_t> out;
    double fixtureSeconds = 116 * 1152 / 44100.0;
    // One fixture is taken as 116 frames of 1152 samples, about 3.03 s. For 600 s the quotient is
    // 198.007, cut to 198, and the extra one makes 199 copies, about 603 s: rounding never leaves
    // the track short of that estimate.
    for (int i = 0; i < int(seconds / fixtureSeconds) + 1; ++i)
        out.insert(out.end(), frames.begin(), frames.end());
    return writeTemp(name, out);
}

// Appends the low bytes of value in either byte order: 44100 (0xAC44) in two bytes is AC 44 when
// big, 44 AC otherwise.
void put(std::vector<uint8_t>& v, uint32_t value, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i)
        v.push_back(uint8_t(value >> (big ? 8 * (bytes - 1 - i) : 8 * i)));
}

std::string minuteWav() {
    uint32_t frames = 44100 * 60;
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk, 8 for the data
    // header, then 4 bytes per stereo 16-bit frame.
    put(v, 36 + frames * 4, 4, false);
    for (char c : std::string("WAVEfmt "))
        v.push_back(uint8_t(c));
    put(v, 16, 4, false), put(v, 1, 2, false), put(v, 2, 2, false), put(v, 44100, 4, false);
    put(v, 44100 * 4, 4, false), put(v, 4, 2, false), put(v, 16, 2, false);
    for (char c : std::string("data"))
        v.push_back(uint8_t(c));
    put(v, frames * 4, 4, false);
    v.resize(v.size() + frames * 4, 0x11);
    return writeTemp("bench-minute.wav", v);
}

std::string minuteAiff() {
    uint32_t frames = 44100 * 60;
    std::vector<uint8_t> v = {'F', 'O', 'R', 'M'};
    // AIFF is big-endian. The size counts 4 for the form type, 26 for COMM with its header, and 16
    // for the SSND header with its two leading words.
    put(v, 4 + 26 + 16 + frames * 4, 4, true);
    for (char c : std::string("AIFFCOMM"))
        v.push_back(uint8_t(c));
    // COMM's 18 bytes are channels (2), frames (4), sample size (2) and the 10-byte rate below.
    put(v, 18, 4, true), put(v, 2, 2, true), put(v, frames, 4, true), put(v, 16, 2, true);
    const uint8_t rate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    v.insert(v.end(), rate44100, rate44100 + 10);
    for (char c : std::string("SSND"))
        v.push_back(uint8_t(c));
    put(v, 8 + frames * 4, 4, true), put(v, 0, 4, true), put(v, 0, 4, true);
    // Equal bytes make every sample 0x1111 in either byte order, so the WAV and AIFF tracks carry
    // the same audio.
    v.resize(v.size() + frames * 4, 0x11);
    return writeTemp("bench-minute.aif", v);
}

void openIndexed(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        // A new source per iteration, so no open starts from the state of the last one.
        Mp3Source source;
        if (!source.open(path.c_str())) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(source.blockCount());
    }
}

void BM_Mp3OpenCbr10Minutes(benchmark::State& state) {
    static const std::string path = longMp3("cbr64-stereo-noinfo.mp3", 600.0, "bench-cbr.mp3");
    openIndexed(state, path);
}

void BM_Mp3OpenVbr10Minutes(benchmark::State& state) {
    // The fixture is repeated whole: its ID3 tag and Xing frame stand between the repeats as garbage.
    static const std::string path = longMp3("vbr-stereo-id3.mp3", 600.0, "bench-vbr.mp3");
    openIndexed(state, path);
}

// Decodes the whole track per iteration; x_realtime is seconds of audio per second of decoding.
void decodeAll(benchmark::State& state, TrackSource& source, const std::string& path) {
    if (!source.open(path.c_str())) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<int16_t> left(size_t(source.blockSize())), right(size_t(source.blockSize()));
    double seconds = double(source.lengthFrames()) / source.sampleRate();
    for (auto _ : state) {
        // The previous iteration left the source at its end; without the rewind only the first
        // would decode anything.
        source.seekBlock(0);
        while (source.readBlock(left.data(), right.data()) > 0)
            benchmark::ClobberMemory();
    }
    // The library multiplies this by the iterations and divides by the time: 60 s of audio decoded
    // in 50 ms per iteration gives 1200.
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeWav(benchmark::State& state) {
    static const std::string path = minuteWav();
    WavSource source;
    decodeAll(state, source, path);
}

void BM_DecodeAiff(benchmark::State& state) {
    static const std::string path = minuteAiff();
    AiffSource source;
    decodeAll(state, source, path);
}

void BM_DecodeMp3(benchmark::State& state) {
    static const std::string path = longMp3("cbr64-stereo-noinfo.mp3", 60.0, "bench-minute.mp3");
    Mp3Source source;
    decodeAll(state, source, path);
}

} // namespace

BENCHMARK(BM_Mp3OpenCbr10Minutes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mp3OpenVbr10Minutes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);
