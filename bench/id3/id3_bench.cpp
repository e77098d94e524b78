// Reading and writing the tags of a 5 MB MP3 with the program's own frames and a 20 KB stripe frame.
// A write copies the file, updates the copy, compares its audio with the original's and renames it, so it
// costs about three passes over the file; the figures are for a warm page cache.

#include "collection/CollectionFileTypes.h"
#include "collection/id3/Id3Tags.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/xml/XmlLayer.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The song is filled with whole 417-byte frames until this size is reached, so it ends slightly
// above it: 12,573 frames make 5,242,941 bytes, 61 more than the constant.
constexpr size_t fileBytes = 5 * 1024 * 1024;

struct Bench {
    std::string folder;
    Track track;

    Bench() {
        xmlInit();
        initFileTypes();
        FileTypeRegistration token = beginFileTypeRegistration();
        registerCollectionFileTypes();
        endFileTypeRegistration(token);
        char pattern[] = "/tmp/selvane-id3-bench-XXXXXX";
        folder = mkdtemp(pattern);
        Path root;
        fromNative(folder + "/collection.qxl", root);
        setStripesFolder(root);
        // One silent MPEG-1 Layer III frame. Its header says 128 kbit/s at 44.1 kHz without
        // padding, and 144 * 128000 / 44100 rounds down to these 417 bytes, so each header starts
        // where the previous frame ends.
        std::string frame(417, '\0');
        frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x90';
        std::ofstream out(folder + "/song.mp3", std::ios::binary);
        for (size_t done = 0; done < fileBytes; done += frame.size())
            out << frame;
        // Closing flushes the stream; the object lives until the constructor ends, and the tag
        // write below needs the complete file on disk.
        out.close();
        Path file;
        fromNative(folder + "/song.mp3", file);
        track.file = file.fullPath();
        setFieldText(track.title, "A title of some length");
        setFieldText(track.artist, "Artist");
        setFieldText(track.genre, "Trance");
        track.comment = "comment";
        track.bpm = 128.0f;
        track.bpmQuality = 1.0f;
        track.peakDb = -0.5f;
        uint8_t id[256];
        for (int i = 0; i < 256; ++i)
            id[i] = static_cast<uint8_t>(i * 31 + 7);
        track.setAudioId(id);
        // Cue i lies at 1000 * (i + 1), and loop i starts at 500 * (i + 1) and lasts 100 * (i +
        // 1): the second loop runs from 1000 to 1200.
        for (int i = 0; i < Track::cueCount; ++i)
            track.cuePos[i] = 1000.0 * (i + 1), track.loopStart[i] = 500.0 * (i + 1),
            track.loopEnd[i] = 600.0 * (i + 1);
        StripeData stripe;
        stripe.resize(20000);
        // The stripe is stored under the audio id, so this has to follow setAudioId. Tagging the
        // file once afterwards gives readTags something to read even when it runs alone.
        writeStripe(track.audioId, stripe);
        writeId3Tags(track, true, true, false);
    }
    ~Bench() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Built on the first call, which both benchmarks make before their timed loop, and destroyed at
// program exit, when the folder goes. Both work on the same song.
Bench& bench() {
    static Bench instance;
    return instance;
}

void readTags(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        Track track;
        track.file = b.track.file;
        readId3Tags(track, false);
        benchmark::DoNotOptimize(track.bpm);
    }
}
BENCHMARK(readTags)->Unit(benchmark::kMicrosecond);

void writeTags(benchmark::State& state) {
    Bench& b = bench();
    bool automatic = state.range(0) != 0;
    for (auto _ : state) {
        if (!writeId3Tags(b.track, true, true, automatic)) state.SkipWithError("write failed");
    }
    // Counts the song once per write, not the bytes of the several passes: ten writes report 50
    // MB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileBytes));
}
BENCHMARK(writeTags)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
