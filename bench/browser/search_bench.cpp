// The browser's quick search over a generated collection of 100,000 tracks: the search alone (the search
// results filled, the matches selected in the collection) and the whole runSearch with the forced redraw
// that writes every result row's cells into the track list; then sorting the collection by a header
// click and writing all of its rows' cells, the two other passes over a whole list.
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "ui/browser/BrowserCells.h"
#include "ui/browser/BrowserColumns.h"
#include "ui/browser/QuickSearch.h"
#include "ui/browser/TrackSort.h"
#include "xgl/src/List.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

const char* const words[] = {"love",
                             "house",
                             "deep",
                             "night",
                             "caf\xC3\xA9",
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
                             "techno",
                             "strasse"};

std::string phrase(std::mt19937& random, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += ' ';
        out += words[random() % std::size(words)];
    }
    return out + " " + std::to_string(random() % 1000);
}

constexpr int32_t trackCount = 100000;

std::unique_ptr<Playlist> makeCollection() {
    auto list = std::make_unique<Playlist>();
    std::mt19937 random(42);
    Track t;
    for (int32_t i = 0; i < trackCount; ++i) {
        setFieldText(t.title, phrase(random, 3));
        setFieldText(t.artist, phrase(random, 2));
        setFieldText(t.album, phrase(random, 2));
        setFieldText(t.genre, words[random() % std::size(words)]);
        t.comment = i % 4 == 0 ? phrase(random, 4) : "";
        t.file = "C:\\Music\\Collection\\" + std::to_string(i / 100) + "\\" + std::to_string(i) + ".mp3";
        t.bpm = 80.0f + static_cast<float>(random() % 8000) / 100.0f;
        t.bpmQuality = static_cast<float>(random() % 100) / 100.0f;
        t.playtime = static_cast<int32_t>(random() % 600);
        t.albumTrack = static_cast<int32_t>(random() % 20);
        t.releaseDate = {static_cast<int32_t>(1980 + random() % 45), static_cast<uint8_t>(1 + random() % 12),
                         static_cast<uint8_t>(1 + random() % 28)};
        t.bitrate = 320000;
        t.present = 1;
        list->appendTrack(&t, false, false);
    }
    return list;
}

// What the browser panel does for the quick search: the application's list switch and the forced redraw,
// which writes every row of the shown list into the List (the rows were all marked changed on showing).
class PanelStandIn : public QuickSearchHost {
public:
    PanelStandIn() : collection(makeCollection()) {
        columns.bindList(&list);
        columns.resetColumnWidths();
        columns.buildHeaders();
    }
    void selectList(int32_t index) override { shown = index == 2 ? collection.get() : &results; }
    Playlist* shownList() override { return shown; }
    Playlist* searchResults() override { return &results; }
    void refresh(bool force) override {
        if (!force) return;
        while (list.rowCount() > shown->count())
            list.removeRow(list.rowCount() - 1);
        while (list.rowCount() < shown->count())
            list.addRow();
        for (int32_t row = 0; row < shown->count(); ++row)
            writeBrowserRow(list, columns, row, *shown->track(row));
    }
    void showSearchText(const std::string&) override {}

    std::unique_ptr<Playlist> collection;
    Playlist results;
    Playlist* shown = nullptr;
    List list;
    BrowserColumns columns;
};

PanelStandIn& panel() {
    static PanelStandIn made;
    return made;
}

const char* const texts[] = {"love", "Deep HOUSE love cafe strasse remix", "sunrise 42"};

void BM_Search(benchmark::State& state) {
    PanelStandIn& p = panel();
    QuickSearch search(p);
    const char* text = texts[state.range(0)];
    p.selectList(2);
    search.search(text, Track()); // the rows' folded texts, as after the first search
    int32_t found = 0;
    for (auto _ : state) {
        p.selectList(2);
        benchmark::DoNotOptimize(found = search.search(text, Track()));
    }
    state.SetLabel(text);
    state.counters["matches"] = found;
}
BENCHMARK(BM_Search)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_RunSearch(benchmark::State& state) {
    PanelStandIn& p = panel();
    QuickSearch search(p);
    const char* text = texts[state.range(0)];
    search.runSearch(text);
    for (auto _ : state)
        search.runSearch(text);
    state.SetLabel(text);
    state.counters["matches"] = p.results.count();
}
BENCHMARK(BM_RunSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A header click on the collection: each pass sorts from the order the previous one left, alternating
// ascending and descending as clicks do.
void BM_SortCollection(benchmark::State& state) {
    PanelStandIn& p = panel();
    int32_t column = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
        sortToggle(*p.collection, column);
    state.SetLabel(browserColumnInfo(column).title);
}
BENCHMARK(BM_SortCollection)
    ->Arg(TitleColumn)
    ->Arg(AlbumColumn)
    ->Arg(BpmColumn)
    ->Unit(benchmark::kMillisecond);

// The forced redraw of the whole collection: all 23 cells of 100,000 rows.
void BM_WriteAllRows(benchmark::State& state) {
    PanelStandIn& p = panel();
    p.selectList(2);
    for (auto _ : state)
        p.refresh(true);
    state.counters["rows"] = p.list.rowCount();
}
BENCHMARK(BM_WriteAllRows)->Unit(benchmark::kMillisecond);

} // namespace
