// Opening a recorded mix of one hour (1,240,312 blocks; a cross-fader record every 16 blocks, the decks'
// track, play and volume records now and then): load reads and checks the stream and walks it once to lay
// out its timeline; a seek into its middle replays the blocks before it.
#include "engine/mixfile/MixRecorder.h"

#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int32_t hourBlocks = 1240312;

void put(std::string& out, uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        out += static_cast<char>(value >> (8 * i));
}

void record(std::string& events, uint16_t id, uint8_t slot, int32_t value) {
    put(events, id, 2);
    events += static_cast<char>(0x30 | slot);
    put(events, static_cast<uint32_t>(value), 4);
}

std::string mixFile(int32_t blocks) {
    std::string events;
    for (int32_t block = 0; block < blocks; ++block) {
        if (block % 16 == 0) record(events, 5, 0, block / 16 % 256);
        if (block % 50000 == 0) {
            record(events, 1024, (block / 50000) & 1, block / 50000 + 1);
            record(events, 100, (block / 50000) & 1, 1);
            record(events, 102, (block / 50000) & 1, 200);
        }
        put(events, 0x8000, 2);
    }
    std::string file;
    file += '\x0B';
    file += "SELVANE Mix";
    file += '\x01';
    put(file, static_cast<uint32_t>(blocks), 4);
    put(file, static_cast<uint32_t>(events.size()), 4);
    return file + events;
}

class MixFile {
public:
    MixFile() {
        char pattern[] = "/tmp/selvane-qxm-bench-XXXXXX";
        root_ = mkdtemp(pattern) != nullptr ? pattern : "";
        std::ofstream(root_ + "/hour.qxm", std::ios::binary) << mixFile(hourBlocks);
        fromNative(root_ + "/hour.qxm", path);
    }
    ~MixFile() { std::filesystem::remove_all(root_); }
    Path path;

private:
    std::string root_;
};

void BM_LoadHourMix(benchmark::State& state) {
    MixFile file;
    auto recorder = std::make_unique<MixRecorder>();
    for (auto _ : state)
        if (!recorder->load(file.path, nullptr)) state.SkipWithError("load failed");
}
BENCHMARK(BM_LoadHourMix)->Unit(benchmark::kMillisecond);

void BM_SeekHalfAnHour(benchmark::State& state) {
    MixFile file;
    auto recorder = std::make_unique<MixRecorder>();
    if (!recorder->load(file.path, nullptr)) state.SkipWithError("load failed");
    for (auto _ : state) {
        recorder->seek(hourBlocks / 2);
        recorder->seek(0);
    }
}
BENCHMARK(BM_SeekHalfAnHour)->Unit(benchmark::kMillisecond);

} // namespace
