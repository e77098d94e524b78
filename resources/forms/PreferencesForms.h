/*
 * Numbers the controls of the seven preferences forms, one namespace per form, and records the
 * kind each one is expected to be. The constants serve code that finds controls by number. The
 * lookups tables go through codeControlLookups() to the resource checks, which find each row's
 * control in the form and compare its kind and, where given, its picture's frame count. A control
 * renumbered in a form has to change here too, and a new constant is checked only once it has a
 * row in its table.
 */
#pragma once
// Forms 24 (tab bar), 27 (button bar), 13, 28, 26, 29 and 19 (the five pages of the preferences dialog): the
// controls the preferences dialog, its pages and the learn dialog look up (24-preferences-tabs.form,
// 27-dialog-buttons.form, 13-audio-page.form, 28-player-page.form, 26-input-page.form,
// 29-appearance-page.form, 19-browser-page.form).

#include "resources/integrity/ControlLookup.h"

namespace preferencesTabsForm {

// In each namespace id is the form's own number, and the control numbers count only within that
// form. Number 22, for example, is useA on form 13, resetPitch on form 28 and startupFullScreen on
// form 29, so a control number means nothing without its form.
inline constexpr int32_t id = 24;
inline constexpr int32_t audio = 100;
inline constexpr int32_t player = 101;
inline constexpr int32_t input = 102;
inline constexpr int32_t appearance = 103;
inline constexpr int32_t browser = 104;

// The trailing 2 says that the switch has two values, not that its picture has two frames. The
// checks multiply it by the frame sets the switch uses: with pressed, hover and disabled frames
// the picture must have exactly 2 * 3 + 1 = 7 frames.
inline constexpr ControlLookup lookups[] = {
    {id, audio, "Switch", 2},      {id, player, "Switch", 2},  {id, input, "Switch", 2},
    {id, appearance, "Switch", 2}, {id, browser, "Switch", 2},
};

} // namespace preferencesTabsForm

namespace dialogButtonsForm {

inline constexpr int32_t id = 27;
inline constexpr int32_t ok = 1;
inline constexpr int32_t cancel = 2;

// These push buttons give no value count, so it stays 0 and the lookup check stops after comparing
// the kind.
inline constexpr ControlLookup lookups[] = {{id, ok, "Switch"}, {id, cancel, "Switch"}};

} // namespace dialogButtonsForm

namespace audioPageForm {

inline constexpr int32_t id = 13;
inline constexpr int32_t statusA = 6;     // Label
inline constexpr int32_t statusB = 12;    // Label
inline constexpr int32_t useA = 22;       // check
inline constexpr int32_t useB = 23;       // check
inline constexpr int32_t warning = 19;    // Label
inline constexpr int32_t outputLevel = 2; // Selector 0 .. 255
// The three latency numbers do not rise with the setting (74, 87, 73), so a switch cannot be
// worked out from a level by adding to the first. The stretch switches of the player page (77, 75,
// 78) are the same.
inline constexpr int32_t latencyLow = 74;
inline constexpr int32_t latencyMedium = 87;
inline constexpr int32_t latencyHigh = 73;

// Only Switch and LevelMonitor rows have their frame count checked. A count on a Label or Selector
// row would have no effect.
inline constexpr ControlLookup lookups[] = {
    {id, statusA, "Label"},        {id, statusB, "Label"},           {id, useA, "Switch", 2},
    {id, useB, "Switch", 2},       {id, warning, "Label"},           {id, outputLevel, "Selector"},
    {id, latencyLow, "Switch", 2}, {id, latencyMedium, "Switch", 2}, {id, latencyHigh, "Switch", 2},
};

} // namespace audioPageForm

namespace playerPageForm {

inline constexpr int32_t id = 28;
inline constexpr int32_t gainOff = 49;
inline constexpr int32_t gainPeak = 50;
inline constexpr int32_t gainPerceived = 51;
inline constexpr int32_t soundVinyl = 46;
inline constexpr int32_t soundDigital = 47;
inline constexpr int32_t resetPitch = 22;
inline constexpr int32_t offsetSkips = 23;
inline constexpr int32_t stretchLow = 77;
inline constexpr int32_t stretchMedium = 75;
inline constexpr int32_t stretchHigh = 78;
inline constexpr int32_t endTime = 67;     // Selector 0 .. 60
inline constexpr int32_t endTimeEdit = 68; // ValueEdit 0 .. 60
inline constexpr int32_t needle = 79;      // Selector 0 .. 100
// The ranges noted for the lead-in selector and its edit field differ (128 against 600), so a
// value cannot pass unchanged between them as it can between endTime and endTimeEdit, which both
// run to 60.
inline constexpr int32_t leadIn = 63;      // Selector 0 .. 128
inline constexpr int32_t leadInEdit = 65;  // ValueEdit 0 .. 600
inline constexpr int32_t smoothness = 71;  // Selector 16 .. 256

// The last two rows, labels 72 and 73, have no named constant. They are still held to the form, so
// removing either label from it is reported.
inline constexpr ControlLookup lookups[] = {
    {id, gainOff, "Switch", 2},
    {id, gainPeak, "Switch", 2},
    {id, gainPerceived, "Switch", 2},
    {id, soundVinyl, "Switch", 2},
    {id, soundDigital, "Switch", 2},
    {id, resetPitch, "Switch", 2},
    {id, offsetSkips, "Switch", 2},
    {id, stretchLow, "Switch", 2},
    {id, stretchMedium, "Switch", 2},
    {id, stretchHigh, "Switch", 2},
    {id, endTime, "Selector"},
    {id, endTimeEdit, "ValueEdit"},
    {id, needle, "Selector"},
    {id, leadIn, "Selector"},
    {id, leadInEdit, "ValueEdit"},
    {id, smoothness, "Selector"},
    {id, 72, "Label"},
    {id, 73, "Label"},
};

} // namespace playerPageForm

namespace inputPageForm {

inline constexpr int32_t id = 26;
inline constexpr int32_t list = 1;
inline constexpr int32_t keyText = 8; // Label
inline constexpr int32_t learn = 7;
inline constexpr int32_t resetKey = 14;
inline constexpr int32_t sectionName = 38; // Label
inline constexpr int32_t sectionMenu = 39;
inline constexpr int32_t targetName = 50; // Label
inline constexpr int32_t targetMenu = 51;
inline constexpr int32_t load = 41;
inline constexpr int32_t save = 42;
inline constexpr int32_t resetAll = 43;
// The popup menus' ids (not form controls).
inline constexpr int32_t sectionMenuId = 5600;
// Neither menu id may go into the lookups table: the checks would search form 26 for it and report
// a missing control. The switches on the form are sectionMenu and targetMenu.
inline constexpr int32_t targetMenuId = 5601;

inline constexpr ControlLookup lookups[] = {
    {id, list, "List"},        {id, keyText, "Label"},     {id, learn, "Switch", 2},
    {id, resetKey, "Switch"},  {id, sectionName, "Label"}, {id, sectionMenu, "Switch"},
    {id, targetName, "Label"}, {id, targetMenu, "Switch"}, {id, load, "Switch"},
    {id, save, "Switch"},      {id, resetAll, "Switch"},
};

} // namespace inputPageForm

namespace appearancePageForm {

inline constexpr int32_t id = 29;
inline constexpr int32_t startupFullScreen = 22;
inline constexpr int32_t hidePitch = 23;
inline constexpr int32_t hidePitchLabel = 21;

// The radio groups in value order: (value, switch).
struct Choice {
    // The value is kept beside its switch because it follows neither from the switch's number nor,
    // in every group, from the entry's position.
    int32_t value;
    int32_t control;
};
// Values 1 and 2 belong to switches 35 and 34, in that order, so sorting the entries by control
// would swap the two modes.
inline constexpr Choice waveModes[] = {{0, 33}, {1, 35}, {2, 34}};
inline constexpr Choice fontSizes[] = {{0, 36}, {1, 37}, {2, 38}};
inline constexpr Choice stripeModes[] = {{0, 40}, {1, 41}, {2, 42}};
inline constexpr Choice timeDisplays[] = {{0, 44}, {1, 45}};
// The third entry has the value 255, so a value must be searched for here. Used as an index, it
// would run past the three entries.
inline constexpr Choice fullscreenModes[] = {{0, 46}, {1, 47}, {255, 48}};

// The first fourteen rows repeat the switch numbers of the five Choice tables as plain literals.
// Renumbering a radio switch means changing both places, or the checks go on testing the old
// number.
inline constexpr ControlLookup lookups[] = {
    {id, 33, "Switch", 2},        {id, 35, "Switch", 2},         {id, 34, "Switch", 2},
    {id, 36, "Switch", 2},        {id, 37, "Switch", 2},         {id, 38, "Switch", 2},
    {id, 40, "Switch", 2},        {id, 41, "Switch", 2},         {id, 42, "Switch", 2},
    {id, 44, "Switch", 2},        {id, 45, "Switch", 2},         {id, 46, "Switch", 2},
    {id, 47, "Switch", 2},        {id, 48, "Switch", 2},         {id, startupFullScreen, "Switch", 2},
    {id, hidePitch, "Switch", 2}, {id, hidePitchLabel, "Label"},
};

} // namespace appearancePageForm

namespace browserPageForm {

inline constexpr int32_t id = 19;
inline constexpr int32_t columns = 1;       // List, two columns
// Eighteen steps over 0 to 90 make 5 per step, so position 3 stands for 15.
inline constexpr int32_t autosave = 67;     // Selector 0 .. 90 in 18 steps
inline constexpr int32_t autosaveText = 68; // Label
inline constexpr int32_t resortingCheck = 80;
inline constexpr int32_t syncPlaylists = 81;
inline constexpr int32_t noExplorerTags = 82;
inline constexpr int32_t tagStandard = 33;
inline constexpr int32_t tagExtended = 34;
inline constexpr int32_t tagExtendedStripe = 35;
inline constexpr int32_t collectionFolder = 74;
inline constexpr int32_t musicFolder = 87;
inline constexpr int32_t playlistsFolder = 73;
inline constexpr int32_t itunesOnStartup = 76;
inline constexpr int32_t itunesPlaylists = 79;
inline constexpr int32_t itunesOnlyNew = 85;
inline constexpr int32_t itunesPath = 6; // TextEdit
inline constexpr int32_t itunesBrowse = 7;
inline constexpr int32_t itunesDefault = 8;
inline constexpr int32_t itunesImport = 56;

// The switches with a 2 hold an on or off state or belong to a choice. The folder, browse, default
// and import switches leave the count out, so only their kind is compared.
inline constexpr ControlLookup lookups[] = {
    {id, columns, "List"},
    {id, autosave, "Selector"},
    {id, autosaveText, "Label"},
    {id, resortingCheck, "Switch", 2},
    {id, syncPlaylists, "Switch", 2},
    {id, noExplorerTags, "Switch", 2},
    {id, tagStandard, "Switch", 2},
    {id, tagExtended, "Switch", 2},
    {id, tagExtendedStripe, "Switch", 2},
    {id, collectionFolder, "Switch"},
    {id, musicFolder, "Switch"},
    {id, playlistsFolder, "Switch"},
    {id, itunesOnStartup, "Switch", 2},
    {id, itunesPlaylists, "Switch", 2},
    {id, itunesOnlyNew, "Switch", 2},
    {id, itunesPath, "TextEdit"},
    {id, itunesBrowse, "Switch"},
    {id, itunesDefault, "Switch"},
    {id, itunesImport, "Switch"},
};

} // namespace browserPageForm
