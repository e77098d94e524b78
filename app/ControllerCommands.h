#pragma once
// The application commands of the controller table (ids above the engine's control parameters, which end
// below 8193) and the engine parameters the table's deck rows drive. The ids are stored in the users'
// controller files: they never change.

#include <cstdint>

enum ControllerCommand : int32_t {
    CommandDeckPlayPause = 100,     // "Deck Start/Stop"
    CommandDeckKeyCorrection = 400, // "Deck Time Stretch On"
    CommandDeckCaldrixOn = 5121,
    CommandDeckMonitorInput = 5122,
    firstApplicationCommand = 8193,
    CommandListSelectUp = 8222,
    CommandListSelectDown = 8223,
    CommandDeckMapTrack = 8224,
    CommandOpenSetup = 8226,
    CommandListPrelisten = 8231,
    CommandEnterQuickSearch = 8237,
    CommandListSelectPageUp = 8244,
    CommandListSelectPageDown = 8245,
    CommandSelectCase1 = 8246,
    CommandSelectCase9 = 8254,
    CommandSelectAudioCd1 = 8256,
    CommandSelectAudioCd2 = 8257,
    CommandSelectPlaylist = 8258,
    CommandSelectSearchResults = 8259,
    CommandListSelectTop = 8260,
    CommandListSelectEnd = 8261,
    CommandListSelectMoveUp = 8262,
    CommandListSelectMoveDown = 8263,
    CommandListAddAsNext = 8264,
    CommandListAddAtEnd = 8265,
    CommandDeckUnmapTrack = 8266,
    CommandListDelete = 8267,
    CommandCaldrixMonitor = 8277,
};

// The table's sections on the mapping page.
enum ControllerGroup : int32_t {
    GroupDialogs = 1,
    GroupDecks = 3,
    GroupBrowser = 7,
};

// Framework key codes of the table's default keys (and Tab, which switches the key layer).
constexpr int32_t ControllerKeyTab = 6;
constexpr int32_t ControllerKeyHome = 22;
constexpr int32_t ControllerKeyEnd = 23;
constexpr int32_t ControllerKeyPageUp = 24;
constexpr int32_t ControllerKeyPageDown = 25;
constexpr int32_t ControllerKeyUp = 129;
constexpr int32_t ControllerKeyDown = 130;
constexpr int32_t ControllerKeyF1 = 161;
constexpr int32_t ControllerKeyF11 = 171;
constexpr int32_t ControllerKeyF12 = 172;

// The Shift flag of a key event, which the table's entries never carry: Shift halves a key's value.
constexpr int32_t controllerShift = 0x10000000;
