#pragma once
// Form 17, the track browser below the decks (17-browser.form): the controls the browser panel, its menus
// and its commands look up, and the pictures of its list and tree icons.

#include "resources/integrity/ControlLookup.h"

namespace browserForm {

inline constexpr int32_t id = 17;
inline constexpr int32_t list = 1;            // List: the tracks of the shown list
inline constexpr int32_t tree = 2;            // Tree View: every list and folder
inline constexpr int32_t searchField = 3;     // TextEdit: the quick search
inline constexpr int32_t go = 4;              // Switch: runs the search
inline constexpr int32_t resizeHandle = 5;    // Selvane.ResizeArea: resizes the window
inline constexpr int32_t save = 6;            // Switch
inline constexpr int32_t analyse = 7;         // Switch
inline constexpr int32_t edit = 8;            // Switch
inline constexpr int32_t remove = 9;          // Switch
inline constexpr int32_t load = 10;           // Switch
inline constexpr int32_t history = 11;        // Switch: the menu of recent searches
inline constexpr int32_t previewPlay = 12;    // Switch: the preview deck plays
inline constexpr int32_t previewSeek = 14;    // Selector 0 .. 4096 over the preview wave
inline constexpr int32_t previewReset = 15;   // Switch: the preview deck back to the start
inline constexpr int32_t previewWave = 90000; // Selvane.WaveDisplay of the preview track

// The pictures of the list's row icons (frames 0-8) and of the tree's node icons (frames 0-15).
inline constexpr int32_t listIcons = 158;
inline constexpr int32_t treeIcons = 157;

inline constexpr ControlLookup lookups[] = {
    {id, list, "List"},
    {id, tree, "Tree View"},
    {id, searchField, "TextEdit"},
    {id, go, "Switch"},
    {id, resizeHandle, "Selvane.ResizeArea"},
    {id, save, "Switch"},
    {id, analyse, "Switch"},
    {id, edit, "Switch"},
    {id, remove, "Switch"},
    {id, load, "Switch"},
    {id, history, "Switch"},
    {id, previewPlay, "Switch"},
    {id, previewSeek, "Selector"},
    {id, previewReset, "Switch"},
    {id, previewWave, "Selvane.WaveDisplay"},
};

} // namespace browserForm
