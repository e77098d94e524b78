// One incoming MIDI message through the controller table: decoding, the walk to the first assigned entry
// and the value scaling, as it runs for every message a controller sends.
#include "controller/ControllerMapping.h"
#include "controller/MidiDecoding.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A table of the program's size (40 entries) with the assigned control last, so every message walks it all.
void fillTable(ControllerMapping& m, int32_t mode) {
    for (int32_t i = 0; i < 39; ++i)
        m.addCommand(8193 + i, TargetGlobal, StepCommand, 7, "Command " + std::to_string(i), 1, false, false);
    m.addCommand(123, TargetDeckA, StepValue, 3, "Deck Tempo", 65535, false, false);
    ControllerEntry& tempo = m.entry(m.count() - 1);
    tempo.midiControl = 7;
    tempo.midiChannel = 0;
    tempo.mode = mode;
}

void midiMessage(benchmark::State& state) {
    ControllerMapping m;
    fillTable(m, static_cast<int32_t>(state.range(0)));
    uint8_t message[3] = {0xB0, 7, 0};
    int32_t sum = 0;
    for (auto _ : state) {
        message[2] = static_cast<uint8_t>((message[2] + 1) & 0x7F);
        int32_t value = 0;
        ControllerEntry* entry = midiMessageTarget(m, message, false, value);
        if (entry) entry->value = value;
        sum += value;
        benchmark::DoNotOptimize(sum);
    }
}
// Absolute, relative with acceleration, pick-up.
BENCHMARK(midiMessage)->Arg(ModeAbsolute)->Arg(ModeRelativeCentre)->Arg(ModePickup);

void midiMessageWithoutEntry(benchmark::State& state) {
    ControllerMapping m;
    fillTable(m, ModeAbsolute);
    const uint8_t message[3] = {0x90, 60, 100};
    for (auto _ : state) {
        int32_t value = 0;
        benchmark::DoNotOptimize(midiMessageTarget(m, message, false, value));
    }
}
BENCHMARK(midiMessageWithoutEntry);

} // namespace
