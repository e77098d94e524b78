// The track search over a generated collection of 100,000 tracks: a full pass for a short and a long search
// text, a location lookup, and the heap the collection's records take.
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <random>
#include <string>

namespace {

constexpr int32_t trackCount = 100000;

const char* const words[] = {"love",
                             "house",
                             "deep",
                             "night",
                             "caf\xC3\xA9",
                             "stra\xC3\x9F"
                             "e",
                             "remix",
                             "dub",
                             "don't",
                             "soul",
                             "m\xC3\xBC"
                             "ller",
                             "groove",
                             "city",
                             "lights",
                             "original",
                             "mix",
                             "sunrise",
                             "techno"};

std::string phrase(std::mt19937& random, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += ' ';
        out += words[random() % std::size(words)];
    }
    return out + " " + std::to_string(random() % 1000);
}

void fill(Playlist& list) {
    std::mt19937 random(42);
    Track t;
    for (int32_t i = 0; i < trackCount; ++i) {
        setFieldText(t.title, phrase(random, 3));
        setFieldText(t.artist, phrase(random, 2));
        setFieldText(t.album, phrase(random, 2));
        setFieldText(t.genre, words[random() % std::size(words)]);
        t.comment = i % 4 == 0 ? phrase(random, 4) : "";
        t.file = "C:\\Music\\Collection\\" + std::to_string(i / 100) + "\\" + std::to_string(i) + ".mp3";
        list.appendTrack(&t, false, false);
    }
}

Playlist& collection() {
    static std::unique_ptr<Playlist> list = [] {
        auto made = std::make_unique<Playlist>();
        fill(*made);
        return made;
    }();
    return *list;
}

int64_t searchAll(Playlist& list, const std::string& text) {
    int64_t found = 0;
    for (int32_t row = list.search().start(text, Track()); row >= 0; row = list.search().findNext())
        ++found;
    return found;
}

void BM_SearchShortText(benchmark::State& state) {
    Playlist& list = collection();
    int64_t found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = searchAll(list, "lo"));
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchShortText)->Unit(benchmark::kMillisecond);

void BM_SearchLongText(benchmark::State& state) {
    Playlist& list = collection();
    int64_t found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = searchAll(list, "Deep HOUSE love cafe strasse remix"));
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchLongText)->Unit(benchmark::kMillisecond);

void BM_FindByLocation(benchmark::State& state) {
    Playlist& list = collection();
    // Near the end, written in another case: the scan's worst case.
    Path location("c:\\music\\collection\\999\\99950.MP3");
    for (auto _ : state)
        benchmark::DoNotOptimize(list.search().findByLocation(0, location));
}
BENCHMARK(BM_FindByLocation)->Unit(benchmark::kMillisecond);

// The heap that 100,000 records and their rows take, as the allocator counts it.
void BM_CollectionMemory(benchmark::State& state) {
    size_t before = mallinfo2().uordblks;
    size_t grown = 0;
    for (auto _ : state) {
        auto list = std::make_unique<Playlist>();
        fill(*list);
        grown = mallinfo2().uordblks - before;
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = static_cast<double>(grown) / (1024.0 * 1024.0);
    state.counters["bytes_per_track"] = static_cast<double>(grown) / trackCount;
    state.counters["sizeof_Track"] = sizeof(Track);
}
BENCHMARK(BM_CollectionMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
