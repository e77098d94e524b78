// Start-up and shut-down cost of the settings file: parse and format a level of 1000 values.

#include "platform/settings/SettingsText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Measures formatting and parsing of one settings level separately. Both benchmarks start from the
// same level of 500 numbers and 500 strings, built before timing; the parser's input is the
// formatter's own output.
platform::SettingsKey makeLevel() {
    platform::SettingsKey root;
    for (int i = 0; i < 500; ++i) {
        root.values["Window.Value" + std::to_string(i)] =
            platform::dwordValue(static_cast<uint32_t>(i * 7919));
        // The values contain backslashes, and end in one, as folder paths do.
        root.values["Folder " + std::to_string(i)] =
            platform::stringValue("C:\\home\\ana\\Music\\Album " + std::to_string(i) + "\\");
    }
    return root;
}

void BM_SettingsFormat(benchmark::State& state) {
    platform::SettingsKey root = makeLevel();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::formatSettingsText(root));
}
BENCHMARK(BM_SettingsFormat)->Unit(benchmark::kMicrosecond);

void BM_SettingsParse(benchmark::State& state) {
    std::string text = platform::formatSettingsText(makeLevel());
    for (auto _ : state) {
        // An empty key each time, so no parse meets values left by the last.
        platform::SettingsKey root;
        benchmark::DoNotOptimize(platform::parseSettingsText(text, root));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SettingsParse)->Unit(benchmark::kMicrosecond);

} // namespace
