// The deck thread's side of CD play: a sector taken out of the ring and split into left and right, and
// the reader's side: a 16-sector chunk stored into the ring; plus reading a table of contents.
#include "engine/sources/SectorRing.h"
#include "platform/cdrom/CdImage.h"
#include "platform/cdrom/CdToc.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t sector = platform::cdRawSectorSize;

void fillRing(SectorRing& ring) {
    ring.init(sector, 768);
    std::vector<uint8_t> chunk(16 * sector, 0x11);
    for (int32_t first = 0; first < 768; first += 16) {
        ring.extendFront(16);
        ring.store(first, chunk.data(), 16);
        ring.commit();
    }
}

void sectorToFrames(benchmark::State& state) {
    SectorRing ring;
    fillRing(ring);
    std::vector<int16_t> left(588), right(588);
    int32_t s = 0;
    for (auto _ : state) {
        const uint8_t* data = ring.validSector(s);
        for (int32_t i = 0; i < 588; ++i, data += 4) {
            left[size_t(i)] = int16_t(uint16_t(data[0] | data[1] << 8));
            right[size_t(i)] = int16_t(uint16_t(data[2] | data[3] << 8));
        }
        benchmark::DoNotOptimize(left.data());
        s = (s + 1) % 768;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(sectorToFrames);

void storeChunk(benchmark::State& state) {
    SectorRing ring;
    fillRing(ring);
    std::vector<uint8_t> chunk(16 * sector, 0x22);
    for (auto _ : state) {
        int32_t first = ring.extendFront(16);
        ring.store(first, chunk.data(), 16);
        ring.commit();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chunk.size()));
}
BENCHMARK(storeChunk);

void parseFullToc(benchmark::State& state) {
    std::vector<uint8_t> answer = platform::makeTocAnswer(std::vector<platform::CdImageTrack>(99, {3000}));
    platform::CdTrackTable table;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::parseToc(answer.data(), answer.size(), table));
}
BENCHMARK(parseFullToc);

} // namespace
