#pragma once
// Form 30, a deck's panel in the main window (30-deck.form): the controls the deck panel looks up.

#include "resources/integrity/ControlLookup.h"

namespace deckForm {

inline constexpr int32_t id = 30;
inline constexpr int32_t title = 5;          // Label: title, "loading..." or the timecode state
inline constexpr int32_t secondLine = 9;     // Label: artist or the timecode state's detail
inline constexpr int32_t thirdLine = 11;     // Label: bit rate
inline constexpr int32_t tempo = 12;         // Label
inline constexpr int32_t elapsed = 10;       // Label: elapsed time or the lead-in countdown
inline constexpr int32_t remaining = 8;      // Label: remaining time; its background is the end warning
inline constexpr int32_t signal = 1;         // LevelMonitor, 255 frames: timecode signal level
inline constexpr int32_t indicator = 2;      // LevelMonitor, 2 frames: a timecode position was read
inline constexpr int32_t zoomedWave = 130;   // Selvane.WaveDisplay around the play position
inline constexpr int32_t overview = 90000;   // Selvane.WaveDisplay of the whole track
inline constexpr int32_t seekBar = 6;        // Selector 0 .. 4096 over the overview
inline constexpr int32_t play = 800;         // Switch, 2 values
inline constexpr int32_t load = 801;         // Switch: loads the browser's selection
inline constexpr int32_t vinylControl = 802; // Switch, 2 values: timecode control on or off
inline constexpr int32_t timeStretch = 803;  // Switch, 2 values
inline constexpr int32_t focus = 9000;       // Switch, 4 values: two per deck

inline constexpr ControlLookup lookups[] = {
    {id, title, "Label"},
    {id, secondLine, "Label"},
    {id, thirdLine, "Label"},
    {id, tempo, "Label"},
    {id, elapsed, "Label"},
    {id, remaining, "Label"},
    {id, signal, "LevelMonitor", 255},
    {id, indicator, "LevelMonitor", 2},
    {id, zoomedWave, "Selvane.WaveDisplay"},
    {id, overview, "Selvane.WaveDisplay"},
    {id, seekBar, "Selector"},
    {id, play, "Switch", 2},
    {id, load, "Switch"},
    {id, vinylControl, "Switch", 2},
    {id, timeStretch, "Switch", 2},
    {id, focus, "Switch", 4},
};

} // namespace deckForm
