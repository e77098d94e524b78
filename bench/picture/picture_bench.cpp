// The picture kernels on both roads next to a plain memcpy of the same bytes, so that each figure can be
// read against memory speed. Sizes: a control (64 x 32), a screen row band (1024 x 64) and a whole
// 1024 x 768 back buffer. Items are pixels: items_per_second / 1e6 is megapixels per second.

#include "uia/src/PictureKernels.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

enum Road { Plain = 0, Vector = 1 };

const PictureKernels& road(const benchmark::State& state) {
    return state.range(0) == Vector ? vectorPictureKernels() : plainPictureKernels();
}

size_t pixelCount(const benchmark::State& state) {
    return static_cast<size_t>(state.range(1));
}

void count(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixelCount(state)));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pixelCount(state) * sizeof(uint32_t)));
}

// A source and a target run of the same length. The target starts 64 bytes into its block so that the two
// never share their offset within a page, which slows some processors' string moves (and so memcpy) by an
// order of magnitude and would make a poor reference.
struct Runs {
    Runs(size_t count, uint32_t sourceAlphaEvery, uint32_t targetAlphaEvery)
        : source(count), targetBlock(count + 16), target(targetBlock.data() + 16), count(count) {
        pattern(source.data(), sourceAlphaEvery);
        pattern(target, targetAlphaEvery);
    }

    void pattern(uint32_t* pixels, uint32_t alphaEvery) const {
        for (size_t i = 0; i < count; ++i)
            pixels[i] = (i % alphaEvery == 0 ? 0x80000000u : 0xFF000000u) |
                        static_cast<uint32_t>(i * 2654435761u >> 8);
    }

    std::vector<uint32_t> source;
    std::vector<uint32_t> targetBlock;
    uint32_t* target;
    size_t count;
};

void memcpyPixels(benchmark::State& state) {
    Runs runs(pixelCount(state), 3, 3);
    for (auto _ : state) {
        std::memcpy(runs.target, runs.source.data(), runs.count * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    count(state);
}

void fillOpaque(benchmark::State& state) {
    Runs runs(pixelCount(state), 3, 3);
    const FillKernel fill = road(state).fill;
    for (auto _ : state) {
        fill(runs.target, runs.count, 0xFF336699);
        benchmark::ClobberMemory();
    }
    count(state);
}

void fillBlend(benchmark::State& state) {
    Runs runs(pixelCount(state), 3, 3);
    const FillKernel fill = road(state).fill;
    for (auto _ : state) {
        fill(runs.target, runs.count, 0x80336699);
        benchmark::ClobberMemory();
    }
    count(state);
}

// An opaque copy is a row move: the same on both roads.
void copyOpaque(benchmark::State& state) {
    Runs runs(pixelCount(state), 3, 3);
    for (auto _ : state) {
        std::memmove(runs.target, runs.source.data(), runs.count * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    count(state);
}

// A transparent copy: a third of the source pixels half transparent, the rest opaque.
void copyAlphaBlend(benchmark::State& state) {
    Runs runs(pixelCount(state), 3, 5);
    const BlendKernel blend = road(state).blend;
    for (auto _ : state) {
        blend(runs.target, runs.source.data(), runs.count);
        benchmark::ClobberMemory();
    }
    count(state);
}

void sizes(benchmark::internal::Benchmark* b, bool bothRoads) {
    b->ArgNames({"road", "pixels"});
    for (int64_t pixels : {64 * 32, 1024 * 64, 1024 * 768}) {
        b->Args({Plain, pixels});
        if (bothRoads) b->Args({Vector, pixels});
    }
}

void oneRoad(benchmark::internal::Benchmark* b) {
    sizes(b, false);
}
void bothRoads(benchmark::internal::Benchmark* b) {
    sizes(b, true);
}

} // namespace

BENCHMARK(memcpyPixels)->Apply(oneRoad);
BENCHMARK(fillOpaque)->Apply(bothRoads);
BENCHMARK(fillBlend)->Apply(bothRoads);
BENCHMARK(copyOpaque)->Apply(oneRoad);
BENCHMARK(copyAlphaBlend)->Apply(bothRoads);
