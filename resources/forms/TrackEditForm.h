/*
 * Numbers the controls of the track edit form and ties each editable field to the switch that
 * applies it. The pairs table lets code go through all fields in one loop, while the named
 * constants reach a single field; both hold the same numbers and have to change together. The
 * lookups table repeats those numbers with the expected kinds and goes through
 * codeControlLookups() to the resource checks, which compare it with the form itself.
 */
#pragma once
// Form 12, the track edit dialog (12-track-edit.form): the fields with their apply switches, the buttons,
// the labels and the menu buttons its dialog looks up.

#include "resources/integrity/ControlLookup.h"

#include <cstdint>

namespace trackEditForm {

// The key field further down is also number 12. In a lookups row the form comes first and the
// control second, so {id, 12, "TextEdit"} means the key field of this form.
inline constexpr int32_t id = 12;

// The {apply switch, field} pairs, in the order the dialog reads them (a date takes three).
struct FieldPair {
    // A switch is no unique key: 72, 71 and 73 each stand in three pairs, for year, month and day,
    // so the 24 pairs share 18 switches. Code that acts once per switch has to allow for the
    // repeats.
    int32_t applySwitch;
    int32_t field;
};
// Must match the number of entries. With too few the compiler fills the rest with {0, 0} pairs
// without complaint; with too many it refuses to compile.
inline constexpr int32_t pairCount = 24;
inline constexpr FieldPair pairs[pairCount] = {
    {37, 6},  {43, 5},  {41, 7},  {75, 11}, {45, 10}, {64, 36}, {47, 34}, {65, 16},
    {66, 30}, {68, 32}, {42, 28}, {72, 49}, {72, 51}, {72, 53}, {71, 61}, {71, 62},
    {71, 63}, {73, 58}, {73, 56}, {73, 54}, {74, 40}, {48, 29}, {70, 27}, {60, 12},
};

// Text fields and their apply switches.
inline constexpr int32_t titleSwitch = 37, title = 6;
inline constexpr int32_t artistSwitch = 43, artist = 5;
inline constexpr int32_t albumSwitch = 41, album = 7;
inline constexpr int32_t genreSwitch = 75, genre = 11;
inline constexpr int32_t labelSwitch = 45, label = 10;
inline constexpr int32_t producerSwitch = 64, producer = 36;
inline constexpr int32_t remixerSwitch = 47, remixer = 34;
inline constexpr int32_t commentSwitch = 65, comment = 16;
inline constexpr int32_t keyLyricsSwitch = 66, keyLyrics = 30;
// Rating is expected to be a text field, unlike ranking, which is a Selector.
inline constexpr int32_t ratingSwitch = 68, rating = 32;
inline constexpr int32_t keySwitch = 60, key = 12;
// Numbers.
inline constexpr int32_t trackNumberSwitch = 42, trackNumber = 28;
inline constexpr int32_t playCountSwitch = 74, playCount = 40;
inline constexpr int32_t bpmSwitch = 48, bpm = 29;
inline constexpr int32_t rankingSwitch = 70, ranking = 27;
// Dates: year, month, day.
inline constexpr int32_t releaseSwitch = 72, releaseYear = 49, releaseMonth = 51, releaseDay = 53;
inline constexpr int32_t lastPlayedSwitch = 71, lastPlayedYear = 61, lastPlayedMonth = 62, lastPlayedDay = 63;
// The import date's controls run downwards, year 58, month 56, day 54, while the other two dates
// run upwards. Sorting by number would therefore swap year and day.
inline constexpr int32_t importSwitch = 73, importYear = 58, importMonth = 56, importDay = 54;

// Buttons and labels.
inline constexpr int32_t ok = 1, cancel = 2;
inline constexpr int32_t previous = 3, next = 8, all = 4, counter = 76, restore = 9;
// Both tag switches are also in hiddenInSearch, as is restore. That list uses bare numbers, so a
// renumbered control must be changed there as well.
inline constexpr int32_t readTags = 20, writeTags = 21;
inline constexpr int32_t location = 24, relocate = 31;
inline constexpr int32_t bitRate = 59, gain = 35;
inline constexpr int32_t artistMenu = 13, albumMenu = 14, genreMenu = 17, labelMenu = 18, keyMenu = 19;
inline constexpr int32_t searchCaption = 25, searchCollection = 33;

// The popup menus' ids: the value menus of artists, albums, genres, labels, and the key menu.
inline constexpr int32_t artistMenuId = 5556, albumMenuId = 5557, genreMenuId = 5558, labelMenuId = 5559;
// The popup ids have no rows in lookups because they are not controls of the form. The switches on
// the form are 13, 14, 17, 18 and 19.
inline constexpr int32_t keyMenuId = 5560;

// Hidden in search mode: dates, numbers, file, gain and tag controls with their captions.
inline constexpr int32_t hiddenInSearch[] = {28, 42, 72, 49, 51, 53, 50, 52, 38, 59, 70, 27,
                                             69, 35, 74, 40, 48, 29, 39, 24, 31, 71, 61, 62,
                                             63, 44, 46, 73, 58, 56, 54, 57, 55, 21, 20, 9};

// No row gives a value count, so for these switches the lookup check compares the kind only. The
// form's own check still tests that each listed switch picture divides into whole frame sets.
inline constexpr ControlLookup lookups[] = {
    {id, 37, "Switch"},    {id, 43, "Switch"},    {id, 41, "Switch"},    {id, 75, "Switch"},
    {id, 45, "Switch"},    {id, 64, "Switch"},    {id, 47, "Switch"},    {id, 65, "Switch"},
    {id, 66, "Switch"},    {id, 68, "Switch"},    {id, 42, "Switch"},    {id, 72, "Switch"},
    {id, 71, "Switch"},    {id, 73, "Switch"},    {id, 74, "Switch"},    {id, 48, "Switch"},
    {id, 70, "Switch"},    {id, 60, "Switch"},    {id, 6, "TextEdit"},   {id, 5, "TextEdit"},
    {id, 7, "TextEdit"},   {id, 11, "TextEdit"},  {id, 10, "TextEdit"},  {id, 36, "TextEdit"},
    {id, 34, "TextEdit"},  {id, 16, "TextEdit"},  {id, 30, "TextEdit"},  {id, 32, "TextEdit"},
    {id, 12, "TextEdit"},  {id, 28, "ValueEdit"}, {id, 49, "ValueEdit"}, {id, 51, "ValueEdit"},
    {id, 53, "ValueEdit"}, {id, 61, "ValueEdit"}, {id, 62, "ValueEdit"}, {id, 63, "ValueEdit"},
    {id, 58, "ValueEdit"}, {id, 56, "ValueEdit"}, {id, 54, "ValueEdit"}, {id, 40, "ValueEdit"},
    {id, 29, "ValueEdit"}, {id, 27, "Selector"},  {id, 1, "Switch"},     {id, 2, "Switch"},
    {id, 3, "Switch"},     {id, 8, "Switch"},     {id, 4, "Switch"},     {id, 9, "Switch"},
    {id, 20, "Switch"},    {id, 21, "Switch"},    {id, 31, "Switch"},    {id, 13, "Switch"},
    {id, 14, "Switch"},    {id, 17, "Switch"},    {id, 18, "Switch"},    {id, 19, "Switch"},
    {id, 33, "Switch"},    {id, 25, "Label"},     {id, 76, "Label"},     {id, 24, "Label"},
    {id, 59, "Label"},     {id, 35, "Label"},     {id, 38, "Label"},     {id, 39, "Label"},
    {id, 44, "Label"},     {id, 46, "Label"},     {id, 50, "Label"},     {id, 52, "Label"},
    {id, 55, "Label"},     {id, 57, "Label"},     {id, 69, "Label"},
};

} // namespace trackEditForm
