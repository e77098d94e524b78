// What a list of a whole collection costs: 100,000 rows of browser-like cells filled in, the browser's
// refresh that selects every row one by one, a repaint of the whole visible list, a sort by one column, and
// the heap bytes each row takes; and, for the folder tree, a paint and a mouse move over 10,000 open nodes.

#include "xgl/testing/FixtureResources.h"
#include "xgl/testing/ResourceTable.h"

#include "xgl/src/Form.h"
#include "xgl/src/List.h"
#include "xgl/src/RegionPool.h"
#include "xgl/src/ResourceProvider.h"
#include "xgl/src/TreeView.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/Picture.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int32_t collectionSize = 100000;

class PoolHolder {
public:
    PoolHolder() { acquireRegionPool(); }
    ~PoolHolder() { releaseRegionPool(); }
};

// A form of the browser's size holding one list, on the fixture resources.
class ListBench {
public:
    ListBench() {
        addFixtureResources(table_);
        provider_ = std::make_unique<ResourceProvider>(table_.module());
        provider_->init(1, 1);
        form_.setResourceProvider(provider_.get());
        form_.setSize(Size{1024, 600});
        form_.acquireResources();
        list = new List;
        list->setBounds(Rect{0, 0, 1024, 600});
        list->headerBox().style().setId(3, nullptr, false);
        list->cellBox().style().setId(3, nullptr, false);
        list->setSelectionMode(SelectMultiple);
        const int32_t widths[] = {40, 220, 160, 160, 60, 50, 40, 120, 90, 60, 60};
        for (int32_t c = 0; c < 11; ++c)
            list->column(c).width = widths[c];
        form_.addControl(list);
    }
    ~ListBench() {
        form_.deleteAllControls();
        form_.releaseResources();
        provider_->exit();
    }

    List* list = nullptr;
    Form form_;

private:
    PoolHolder pool_;
    ResourceTable table_;
    std::unique_ptr<ResourceProvider> provider_;
};

// Cells as the browser writes them: number, title, artist, album, BPM, time, key, genre, label, year, rating.
void fillRows(List& list, int32_t count) {
    std::mt19937 engine(5);
    auto random = [&engine] { return static_cast<unsigned>(engine()); };
    char text[64];
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = list.addRow();
        std::snprintf(text, sizeof text, "%03i", i + 1);
        list.setCell(row, 0, text, nullptr);
        std::snprintf(text, sizeof text, "Track %u of the Night (Extended Mix)", random() % 5000);
        list.setCell(row, 1, text, nullptr);
        std::snprintf(text, sizeof text, "Artist %u", random() % 3000);
        list.setCell(row, 2, text, nullptr);
        std::snprintf(text, sizeof text, "Album %u", random() % 8000);
        list.setCell(row, 3, text, nullptr);
        std::snprintf(text, sizeof text, "%u.%02u", 90 + random() % 60, random() % 100);
        list.setCell(row, 4, text, nullptr);
        std::snprintf(text, sizeof text, "%u:%02u", 3 + random() % 6, random() % 60);
        list.setCell(row, 5, text, nullptr);
        list.setCell(row, 6, "8A", nullptr);
        list.setCell(row, 7, random() % 2 ? "Deep House" : "Techno", nullptr);
        std::snprintf(text, sizeof text, "Label %u", random() % 400);
        list.setCell(row, 8, text, nullptr);
        std::snprintf(text, sizeof text, "%u", 1990 + random() % 35);
        list.setCell(row, 9, text, nullptr);
        list.setCell(row, 10, "***", nullptr);
        list.setRowData(row, i);
    }
}

void listFill(benchmark::State& state) {
    for (auto _ : state) {
        // Making and tearing down the form is not part of the fill.
        state.PauseTiming();
        auto bench = std::make_unique<ListBench>();
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        fillRows(*bench->list, collectionSize);
        state.PauseTiming();
        const size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_row"] = static_cast<double>(after - before) / collectionSize;
        state.counters["row_object_bytes"] = sizeof(ListRow);
        bench.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * collectionSize);
}
BENCHMARK(listFill)->Unit(benchmark::kMillisecond);

// The browser's refresh after "select all": every row selected one by one, without notifications.
void listSelectRowByRow(benchmark::State& state) {
    ListBench bench;
    fillRows(*bench.list, collectionSize);
    for (auto _ : state) {
        bench.list->deselectAll(false);
        for (int32_t row = 0; row < collectionSize; ++row)
            bench.list->selectRow(row, true, false, false);
        benchmark::DoNotOptimize(bench.list->selectedCount());
    }
    state.SetItemsProcessed(state.iterations() * collectionSize);
}
BENCHMARK(listSelectRowByRow)->Unit(benchmark::kMillisecond);

// A full repaint of the list scrolled to the middle of the collection, every row in view selected.
void listRepaint(benchmark::State& state) {
    ListBench bench;
    fillRows(*bench.list, collectionSize);
    for (int32_t row = 0; row < collectionSize; ++row)
        bench.list->selectRow(row, true, false, false);
    bench.list->scrollToRow(collectionSize / 2, true);
    Picture picture;
    picture.setSize(1024, 600, true);
    picture.setClipRect(Rect{0, 0, 1024, 600});
    const Region whole(Rect{0, 0, 1024, 600});
    for (auto _ : state) {
        bench.form_.draw(picture, whole);
        benchmark::DoNotOptimize(picture.pixels()[0]);
    }
    state.counters["rows_in_view"] = bench.list->visibleRowCount();
}
BENCHMARK(listRepaint)->Unit(benchmark::kMicrosecond);

// A header click's sort by the title column (texts, no keys), from the fill's order each time.
void listSortByColumn(benchmark::State& state) {
    ListBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.list->removeAllRows();
        fillRows(*bench.list, collectionSize);
        state.ResumeTiming();
        bench.list->sortByColumn(1);
        benchmark::DoNotOptimize(bench.list->row(0).cell(1).size());
    }
    state.SetItemsProcessed(state.iterations() * collectionSize);
}
BENCHMARK(listSortByColumn)->Unit(benchmark::kMillisecond);

// A folder tree of 100 open artists with 100 albums each: a paint, and a mouse move across it.
class TreeBench {
public:
    TreeBench() {
        addFixtureResources(table_);
        provider_ = std::make_unique<ResourceProvider>(table_.module());
        provider_->init(1, 1);
        form_.setResourceProvider(provider_.get());
        form_.setSize(Size{240, 600});
        form_.acquireResources();
        tree = new TreeView;
        tree->setBounds(Rect{0, 0, 240, 600});
        tree->setTextStyleId(3);
        form_.addControl(tree);
        for (int32_t a = 0; a < 100; ++a) {
            TreeNode* artist = tree->addNode(tree->root(), "Artist " + std::to_string(a), 0, true, nullptr);
            artist->expanded = true;
            for (int32_t b = 0; b < 100; ++b)
                tree->addNode(artist, "Album " + std::to_string(b), 0, false, nullptr);
        }
        tree->scrollToNode(tree->root()->child(50)->child(50), false);
    }
    ~TreeBench() {
        form_.deleteAllControls();
        form_.releaseResources();
        provider_->exit();
    }

    TreeView* tree = nullptr;
    Form form_;

private:
    PoolHolder pool_;
    ResourceTable table_;
    std::unique_ptr<ResourceProvider> provider_;
};

void treeRepaint(benchmark::State& state) {
    TreeBench bench;
    Picture picture;
    picture.setSize(240, 600, true);
    picture.setClipRect(Rect{0, 0, 240, 600});
    const Region whole(Rect{0, 0, 240, 600});
    for (auto _ : state) {
        bench.form_.draw(picture, whole);
        benchmark::DoNotOptimize(picture.pixels()[0]);
    }
}
BENCHMARK(treeRepaint)->Unit(benchmark::kMicrosecond);

void treeMouseMove(benchmark::State& state) {
    TreeBench bench;
    int32_t y = 0;
    for (auto _ : state) {
        MouseMoveEventData move{100, 10 + (y++ % 500), 0};
        benchmark::DoNotOptimize(bench.form_.event(EventMouseMove, &move));
    }
}
BENCHMARK(treeMouseMove);

} // namespace
