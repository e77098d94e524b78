#pragma once
// The working state that MixEngine::applyControls keeps from one pass to the next: clocks, sync offsets,
// the repeat counters of held buttons and the smoothed automatic gain. Plain numbers, owned by the engine
// and touched only by the thread that applies the controls.

#include <array>
#include <cstdint>

struct MixControlState {
    static constexpr int decks = 2;

    float engineClockMs = 0.0f;
    float runClockMs = 0.0f;
    std::array<bool, decks> hasBpm{};
    std::array<float, decks> phaseDifference{};
    std::array<float, decks> syncOffset{};
    std::array<float, decks> tempoRepeat{};
    std::array<float, decks> keyRepeat{};
    std::array<float, decks> skipForward{};
    std::array<float, decks> skipBackward{};
    std::array<float, decks> autoGain{1.0f, 1.0f};
    float cueJumpOffsetMs = 0.0f;
    bool cueJumpOffsetSet = false;
    int32_t focus = 0;
    // The cross-fader auto-fade; nothing starts one.
    float fadeTimeSeconds = 10.0f;
    std::array<int32_t, decks> fadeDecks{-1, -1};
};
