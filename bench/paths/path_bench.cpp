// The costs a folder scan and a track list pay per file: splitting a new path, copying one, naming the type.
#include "gp/src/Common/Path.h"

#include <benchmark/benchmark.h>

namespace {

const char* const trackText = "C:\\home\\ana\\Music\\Some Artist\\Some Album\\07 - A Fairly Long Title.wav";

void BM_SplitNewPath(benchmark::State& state) {
    for (auto _ : state) {
        Path path(trackText);
        benchmark::DoNotOptimize(path.extension().data());
    }
}
BENCHMARK(BM_SplitNewPath);

void BM_CopyPath(benchmark::State& state) {
    // Built outside the loop, so that splitting the text is not part of the figure for a copy.
    Path source(trackText);
    for (auto _ : state) {
        Path copy = source;
        benchmark::DoNotOptimize(copy.fullPath().data());
    }
}
BENCHMARK(BM_CopyPath);

void BM_SetFileNameInFolder(benchmark::State& state) {
    Path path("C:\\home\\ana\\Music\\Some Artist\\Some Album\\");
    for (auto _ : state) {
        // The same path is used throughout: only the first pass starts from a bare folder, the
        // later ones set a name over the equal one already there.
        path.setFileName("07 - A Fairly Long Title.wav");
        benchmark::DoNotOptimize(path.name().data());
    }
}
BENCHMARK(BM_SetFileNameInFolder);

void BM_FindTypeByExtension(benchmark::State& state) {
    // The types are set up once, outside the timed loop, and must stay until the last lookup is
    // done.
    initFileTypes();
    for (auto _ : state)
        benchmark::DoNotOptimize(findFileTypeByExtension("aiff"));
    exitFileTypes();
}
BENCHMARK(BM_FindTypeByExtension);

void BM_ToNative(benchmark::State& state) {
    Path path(trackText);
    // Declared outside the loop so that later passes can reuse the string's buffer instead of
    // allocating a new one for each conversion.
    std::string native;
    for (auto _ : state) {
        toNative(path, native);
        benchmark::DoNotOptimize(native.data());
    }
}
BENCHMARK(BM_ToNative);

} // namespace
