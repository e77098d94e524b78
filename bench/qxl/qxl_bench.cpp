// Load and save of a generated QXL collection, and a list of 1,000 of its tracks read against it. Time is
// per operation. The counter peak_MB is the largest amount of heap the operation held above what was in
// use before it (the XML library's allocations included: it allocates through the global operator new),
// rss_MB the growth of the process's peak resident size during the operation, and file_MB the file's size.
// peak_MB counts the blocks of records read in bulk (TrackMemory.h) too, which do not come from the heap.
#include "bench/support/PeakRss.h"
#include "collection/CollectionFileTypes.h"
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/TrackMemory.h"
#include "collection/qxl/Qxl.h"
#include "collection/xml/XmlDocument.h"
#include "collection/xml/XmlLayer.h"
#include "collection/xml/XmlStreamReader.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/NativePath.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

// g++ takes the replaced global operators below for the library's and warns about free() in delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<size_t> inUse{0};
std::atomic<size_t> peak{0};

void noteAllocated(void* p) {
    size_t now = inUse.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    size_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

} // namespace

void* operator new(size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    noteAllocated(p);
    return p;
}

void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    inUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace {

struct Setup {
    Setup() {
        xmlInit();
        initFileTypes();
        FileTypeRegistration token = beginFileTypeRegistration();
        registerCollectionFileTypes();
        endFileTypeRegistration(token);
        folder = std::filesystem::temp_directory_path() / ("selvane-qxl-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~Setup() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    Path file(int tracks) const {
        Path path;
        fromNative((folder / ("collection" + std::to_string(tracks) + ".qxl")).string(), path);
        path.setType(qxlPlaylistFileType);
        return path;
    }
    std::filesystem::path folder;
};

Setup& setup() {
    static Setup instance;
    return instance;
}

// A collection whose tracks carry what a real analysed collection carries: texts, dates, tempo,
// loudness, a fingerprint, four cue points and one loop.
void fill(Playlist& list, int tracks) {
    for (int n = 0; n < tracks; ++n) {
        Track t;
        setFieldText(t.title, "Title of track number " + std::to_string(n));
        setFieldText(t.artist, "Artist " + std::to_string(n % 997));
        setFieldText(t.album, "Album " + std::to_string(n % 5003));
        setFieldText(t.genre, "House");
        t.file = "C:\\home\\dj\\Music\\Artist " + std::to_string(n % 997) + "\\Track " + std::to_string(n) +
                 ".mp3";
        t.comment = "A comment of ordinary length for this track";
        t.releaseDate = {2001 + n % 20, 5, 17};
        t.importDate = {2003, 1, 1};
        t.bitrate = 320;
        t.playtime = 180 + n % 240;
        t.bpm = 120.0f + static_cast<float>(n % 400) / 10.0f;
        t.bpmQuality = 0.9f;
        t.perceivedDb = -11.5f;
        t.peakDb = -0.3f;
        uint8_t id[AudioId::size];
        for (int i = 0; i < AudioId::size; ++i)
            id[i] = static_cast<uint8_t>(n * 31 + i);
        t.setAudioId(id);
        for (int c = 0; c < 4; ++c)
            t.cuePos[c] = 1000.0 * (c + 1) + n;
        t.loopStart[0] = 30000.0;
        t.loopEnd[0] = 34000.0;
        list.addTrack(&t, false, false, false, false, false);
    }
}

double megabytes(size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The heap and resident-size peaks of the operations measured, the largest of each.
class Peaks {
public:
    void start() {
        rssStart_ = bench::startPeakRss();
        heapStart_ = inUse.load();
        bulkStart_ = bulkTrackBytes();
        peak.store(heapStart_);
    }
    // The blocks of records read in bulk only grow during a read: what they hold at its end adds to the
    // heap's peak (an upper bound of the two together).
    void stop() {
        heap_ = std::max(heap_, peak.load() - heapStart_ + (bulkTrackBytes() - bulkStart_));
        rss_ = std::max(rss_, bench::peakRssAbove(rssStart_));
    }
    void report(benchmark::State& state) const {
        state.counters["peak_MB"] = megabytes(heap_);
        state.counters["rss_MB"] = megabytes(rss_);
    }

private:
    size_t heapStart_ = 0;
    size_t bulkStart_ = 0;
    size_t rssStart_ = 0;
    size_t heap_ = 0;
    size_t rss_ = 0;
};

void writeCollection(int tracks, const Path& file, benchmark::State& state) {
    Playlist list;
    fill(list, tracks);
    if (!writeQxl(list, file, nullptr, nullptr)) state.SkipWithError("save failed");
}

void BM_SaveCollection(benchmark::State& state) {
    int tracks = static_cast<int>(state.range(0));
    Path file = setup().file(tracks);
    Playlist list;
    fill(list, tracks);
    Peaks peaks;
    for (auto _ : state) {
        state.PauseTiming();
        peaks.start();
        state.ResumeTiming();
        bool ok = writeQxl(list, file, nullptr, nullptr);
        state.PauseTiming();
        peaks.stop();
        state.ResumeTiming();
        if (!ok) state.SkipWithError("save failed");
    }
    peaks.report(state);
    state.counters["file_MB"] = megabytes(std::filesystem::file_size(toNative(file)));
}

void BM_LoadCollection(benchmark::State& state) {
    int tracks = static_cast<int>(state.range(0));
    Path file = setup().file(tracks);
    writeCollection(tracks, file, state);
    Peaks peaks;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<Playlist>();
        peaks.start();
        state.ResumeTiming();
        bool ok = readQxl(*list, file, false, nullptr, nullptr, false, nullptr, false, false);
        state.PauseTiming();
        peaks.stop();
        if (!ok || list->count() != tracks) state.SkipWithError("load failed");
        list.reset();
        state.ResumeTiming();
    }
    peaks.report(state);
}

// The same load of a file that the quick reading leaves to the XML library from its first line (a comment
// before the document element, as a file edited by hand may have): what such a file costs.
void BM_LoadCollectionThroughLibrary(benchmark::State& state) {
    int tracks = static_cast<int>(state.range(0));
    Path written = setup().file(tracks);
    writeCollection(tracks, written, state);
    Path file;
    fromNative((setup().folder / ("commented" + std::to_string(tracks) + ".qxl")).string(), file);
    {
        std::ifstream in(toNative(written), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text.insert(text.find('\n') + 1, "<!-- edited by hand -->\n");
        std::ofstream(toNative(file), std::ios::binary) << text;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<Playlist>();
        state.ResumeTiming();
        bool ok = readQxl(*list, file, false, nullptr, nullptr, false, nullptr, false, false);
        state.PauseTiming();
        if (!ok || list->count() != tracks) state.SkipWithError("load failed");
        list.reset();
        state.ResumeTiming();
    }
}

// A list of 1,000 tracks of the collection read with its rows sharing the collection's records, as every
// case and playlist is read: one location lookup in the collection per row.
void BM_LoadListAgainstCollection(benchmark::State& state) {
    int tracks = static_cast<int>(state.range(0));
    Playlist collection;
    fill(collection, tracks);
    Path file = setup().file(1000);
    {
        Playlist list;
        for (int i = 0; i < 1000; ++i)
            list.addTrack(collection.track(static_cast<int32_t>((i * 7919L) % tracks)), true, false, false,
                          false, false);
        if (!writeQxl(list, file, nullptr, nullptr)) state.SkipWithError("save failed");
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<Playlist>();
        list->parent = &collection;
        state.ResumeTiming();
        bool ok = readQxl(*list, file, false, nullptr, nullptr, false, nullptr, true, false);
        state.PauseTiming();
        if (!ok || list->count() != 1000 || list->track(0)->useCount != 2) state.SkipWithError("load failed");
        list.reset();
        state.ResumeTiming();
    }
}

// The document parse alone, without building tracks: what the XML library's document tree costs.
void BM_ParseDocument(benchmark::State& state) {
    int tracks = static_cast<int>(state.range(0));
    Path file = setup().file(tracks);
    writeCollection(tracks, file, state);
    Peaks peaks;
    for (auto _ : state) {
        XmlDocument document;
        state.PauseTiming();
        peaks.start();
        state.ResumeTiming();
        if (!document.load(file)) state.SkipWithError("parse failed");
        state.PauseTiming();
        peaks.stop();
        state.ResumeTiming();
    }
    peaks.report(state);
}

// The streaming parse alone, with a handler that keeps nothing: what the XML library's reading costs.
void BM_StreamParse(benchmark::State& state) {
    class Nothing : public XmlStreamHandler {
    public:
        void startElement(const XmlStreamElement&) override {}
        void endElement() override {}
        void characters(const char16_t*, size_t) override {}
        void otherNode() override {}
    };
    int tracks = static_cast<int>(state.range(0));
    Path file = setup().file(tracks);
    writeCollection(tracks, file, state);
    Peaks peaks;
    for (auto _ : state) {
        XmlStreamReader reader;
        Nothing handler;
        state.PauseTiming();
        peaks.start();
        state.ResumeTiming();
        if (!reader.read(file, handler)) state.SkipWithError("parse failed");
        state.PauseTiming();
        peaks.stop();
        state.ResumeTiming();
    }
    peaks.report(state);
}

// What a load cannot do without: one record per track, made and dropped, with nothing read into it. The
// memory goes back to the system before each pass, as it is new to a program that starts: on a machine
// where first touching memory is dear, this is most of a load's time.
void BM_AllocateRecords(benchmark::State& state) {
    const auto tracks = static_cast<size_t>(state.range(0));
    std::vector<std::unique_ptr<Track>> records;
    records.reserve(tracks);
    malloc_trim(0);
    for (auto _ : state) {
        for (size_t i = 0; i < tracks; ++i)
            records.push_back(std::make_unique<Track>());
        benchmark::DoNotOptimize(records.back().get());
        state.PauseTiming();
        records.clear();
        malloc_trim(0);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SaveCollection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadCollection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadCollectionThroughLibrary)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadListAgainstCollection)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ParseDocument)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AllocateRecords)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StreamParse)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
