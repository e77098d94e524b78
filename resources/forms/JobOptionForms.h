#pragma once
// Forms 15 (import options), 16 (export options) and 18 (track analysis): the controls the collection jobs'
// dialogs look up (15-import-options.form, 16-export-options.form, 18-analyse.form).

#include "resources/integrity/ControlLookup.h"

namespace importOptionsForm {

inline constexpr int32_t id = 15;
inline constexpr int32_t ok = 1;
inline constexpr int32_t cancel = 2;
inline constexpr int32_t includeSubfolders = 24;
inline constexpr int32_t analyse = 25;
inline constexpr int32_t overwrite = 26;

inline constexpr ControlLookup lookups[] = {
    {id, ok, "Switch"},         {id, cancel, "Switch"},       {id, includeSubfolders, "Switch", 2},
    {id, analyse, "Switch", 2}, {id, overwrite, "Switch", 2},
};

} // namespace importOptionsForm

namespace exportOptionsForm {

inline constexpr int32_t id = 16;
inline constexpr int32_t ok = 1;
inline constexpr int32_t cancel = 2;
inline constexpr int32_t browse = 3;
inline constexpr int32_t destination = 4; // TextEdit
inline constexpr int32_t title = 5;       // TextEdit
inline constexpr int32_t writeTags = 26;

inline constexpr ControlLookup lookups[] = {
    {id, ok, "Switch"},      {id, cancel, "Switch"},
    {id, browse, "Switch"},  {id, destination, "TextEdit"},
    {id, title, "TextEdit"}, {id, writeTags, "Switch", 2},
};

} // namespace exportOptionsForm

namespace analyseForm {

inline constexpr int32_t id = 18;
inline constexpr int32_t file = 1;  // Label: the file being analysed
inline constexpr int32_t count = 2; // Label: "%i/%i"
inline constexpr int32_t cancel = 4;
inline constexpr int32_t muteLabel = 12;
inline constexpr int32_t mute = 24;
inline constexpr int32_t current = 10000; // LevelMonitor, 100 frames
inline constexpr int32_t total = 10001;   // LevelMonitor, 100 frames

inline constexpr ControlLookup lookups[] = {
    {id, file, "Label"},
    {id, count, "Label"},
    {id, cancel, "Switch"},
    {id, muteLabel, "Label"},
    {id, mute, "Switch", 2},
    {id, current, "LevelMonitor", 100},
    {id, total, "LevelMonitor", 100},
};

} // namespace analyseForm
