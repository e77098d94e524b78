// The track search over generated collections of 10,000 and 100,000 tracks: a full pass for a search of one
// word and of six words (once the rows' texts are folded, as when the user types, and the first pass over
// a freshly loaded collection), 1,000 location lookups, and the heap the collection's records take.
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "collection/TrackSearch.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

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

void fill(Playlist& list, int32_t trackCount) {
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

std::unique_ptr<Playlist> makeCollection(int32_t tracks) {
    auto made = std::make_unique<Playlist>();
    fill(*made, tracks);
    return made;
}

// One collection of each size for the whole program.
Playlist& collection(int32_t tracks) {
    static std::unique_ptr<Playlist> small = makeCollection(10000);
    static std::unique_ptr<Playlist> large = makeCollection(100000);
    return tracks == 10000 ? *small : *large;
}

int64_t searchAll(Playlist& list, const std::string& text) {
    int64_t found = 0;
    for (int32_t row = list.search().start(text, Track()); row >= 0; row = list.search().findNext())
        ++found;
    return found;
}

const char* const oneWord = "love";
const char* const sixWords = "Deep HOUSE love cafe strasse remix";

void searchPass(benchmark::State& state, const char* text) {
    Playlist& list = collection(static_cast<int32_t>(state.range(0)));
    searchAll(list, text); // the rows' texts as they are once the user has searched
    int64_t found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = searchAll(list, text));
    state.counters["matches"] = static_cast<double>(found);
}

void BM_SearchOneWord(benchmark::State& state) {
    searchPass(state, oneWord);
}
BENCHMARK(BM_SearchOneWord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SearchSixWords(benchmark::State& state) {
    searchPass(state, sixWords);
}
BENCHMARK(BM_SearchSixWords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first search after the collection was loaded, and the heap the search then keeps (the rows' folded
// texts).
void BM_SearchFirstPass(benchmark::State& state) {
    int32_t tracks = static_cast<int32_t>(state.range(0));
    int64_t found = 0;
    size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Playlist> list = makeCollection(tracks);
        size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        benchmark::DoNotOptimize(found = searchAll(*list, oneWord));
        state.PauseTiming();
        kept = mallinfo2().uordblks - before;
        list.reset();
        state.ResumeTiming();
    }
    state.counters["matches"] = static_cast<double>(found);
    state.counters["kept_MB"] = static_cast<double>(kept) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SearchFirstPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 lookups spread over the collection, written in another case than stored, one in ten of a file the
// collection does not hold.
void BM_FindLocations1000(benchmark::State& state) {
    int32_t tracks = static_cast<int32_t>(state.range(0));
    Playlist& list = collection(tracks);
    std::vector<Path> locations;
    for (int32_t i = 0; i < 1000; ++i) {
        int32_t n = static_cast<int32_t>((i * 7919L) % tracks);
        std::string text = "c:\\music\\collection\\" + std::to_string(n / 100) + "\\" + std::to_string(n) +
                           (i % 10 == 9 ? ".WAV" : ".MP3");
        locations.emplace_back(text);
    }
    int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Path& location : locations)
            found += list.search().findByLocation(0, location) >= 0 ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    if (found != 900) state.SkipWithError("lookups gave wrong rows");
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindLocations1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The heap that 100,000 records and their rows take, as the allocator counts it.
void BM_CollectionMemory(benchmark::State& state) {
    size_t before = mallinfo2().uordblks;
    size_t grown = 0;
    for (auto _ : state) {
        auto list = makeCollection(100000);
        grown = mallinfo2().uordblks - before;
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = static_cast<double>(grown) / (1024.0 * 1024.0);
    state.counters["bytes_per_track"] = static_cast<double>(grown) / 100000;
    state.counters["sizeof_Track"] = sizeof(Track);
}
BENCHMARK(BM_CollectionMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
