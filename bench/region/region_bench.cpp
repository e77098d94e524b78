// What a render tick does with regions: gather the dirty rectangles of a form's controls, take away what
// opaque controls above cover, and clip to the form.

#include "xgl/src/Region.h"
#include "xgl/src/RegionPool.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Controls of a 1024 x 768 main window: meters, labels and buttons on a loose grid, some of them neighbours.
std::vector<Rect> controlRects(int count, uint32_t seed) {
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> column(0, 31), row(0, 47), width(1, 6), height(1, 3);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        const int x = column(engine) * 32;
        const int y = row(engine) * 16;
        rects.push_back(Rect{x, y, x + width(engine) * 16, y + height(engine) * 16});
    }
    return rects;
}

void gather(Region& out, const std::vector<Rect>& rects) {
    out.clear();
    for (const Rect& r : rects) {
        Region piece(r);
        regionUnion(out, out, piece);
    }
}

class PoolHolder {
public:
    PoolHolder() { acquireRegionPool(); }
    ~PoolHolder() { releaseRegionPool(); }
};

void BM_GatherDirtyRectangles(benchmark::State& state) {
    PoolHolder pool;
    const std::vector<Rect> rects = controlRects(static_cast<int>(state.range(0)), 1);
    Region dirty;
    for (auto _ : state) {
        gather(dirty, rects);
        benchmark::DoNotOptimize(dirty.first());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GatherDirtyRectangles)->Arg(1)->Arg(8)->Arg(32)->Arg(128);

void BM_RenderTickClip(benchmark::State& state) {
    PoolHolder pool;
    Region dirty, opaque, form(Rect{0, 0, 1024, 768}), clip;
    gather(dirty, controlRects(static_cast<int>(state.range(0)), 2));
    gather(opaque, controlRects(static_cast<int>(state.range(0)), 3));
    for (auto _ : state) {
        regionSubtract(clip, dirty, opaque);
        regionIntersect(clip, clip, form);
        benchmark::DoNotOptimize(clip.first());
    }
}
BENCHMARK(BM_RenderTickClip)->Arg(8)->Arg(32)->Arg(128);

void BM_ClassifyAgainstOpaqueArea(benchmark::State& state) {
    PoolHolder pool;
    Region opaque;
    gather(opaque, controlRects(64, 4));
    const std::vector<Rect> probes = controlRects(256, 5);
    for (auto _ : state)
        for (const Rect& r : probes)
            benchmark::DoNotOptimize(opaque.classify(r));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probes.size()));
}
BENCHMARK(BM_ClassifyAgainstOpaqueArea);

} // namespace
