// A folder import's walk: one lstat-like look per entry plus the file-type lookup.

#include "gp/src/Common/FileType.h"
#include "gp/src/Common/FolderIterator.h"
#include "gp/src/Common/Path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// 20 folders of 100 files each, half of them WAV.
struct Tree {
    std::string native;
    Path start;
    Tree() {
        initFileTypes();
        // mkdtemp writes the unique name over the X's in place, so this has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/selvane-walkbench-XXXXXX";
        native = mkdtemp(pattern);
        for (int f = 0; f < 20; ++f) {
            std::string folder = native + "/album" + std::to_string(f);
            std::filesystem::create_directory(folder);
            // Odd numbers become .wav, 50 in each folder and 1000 in the tree.
            for (int i = 0; i < 100; ++i)
                std::ofstream(folder + "/track" + std::to_string(i) + (i % 2 ? ".wav" : ".txt"));
        }
        fromNative(native + "/", start);
    }
    ~Tree() {
        std::filesystem::remove_all(native);
        exitFileTypes();
    }
};

void BM_FolderWalkWav(benchmark::State& state) {
    Tree tree;
    for (auto _ : state) {
        // A walker is used up once next returns false, so each iteration builds its own.
        FolderIterator walker(true, standardFileType(WavFileTypeIndex), tree.start);
        Path out;
        int found = 0;
        while (walker.next(out))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    // Entries looked at, not files found: 20 folders plus 20 * 100 files.
    state.SetItemsProcessed(state.iterations() * 2020);
}
BENCHMARK(BM_FolderWalkWav)->Unit(benchmark::kMillisecond);

} // namespace
