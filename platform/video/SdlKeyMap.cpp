/*
 * The first rule that matches a key decides it: the layout's letter or digit, then the letter or
 * digit key at that position, then the keypad, F1 to F10, and last a linear search of scanTable.
 * The helpers return false for a key that is not theirs, which lets mapSdlKey try them one after
 * another. A key that nothing claims comes out as a default MappedKey. The tables are constant and
 * no state is kept between calls; NumLock arrives with the modifier bits of the event.
 */
#include "platform/video/SdlKeyMap.h"

#include "platform/video/VideoEvent.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

// scanCode alone does not identify a key. Return and the keypad's Enter are both 13 with scan code
// 28, and only extended tells them apart; NumLock and Pause share 69 and differ in virtualKey.
struct ScanEntry {
    SDL_Scancode sdl;
    int virtualKey;
    int scanCode;
    bool extended;
};

// Keys by physical position. Keypad keys are absent: they depend on NumLock (keypadKey below).
constexpr ScanEntry scanTable[] = {
    {SDL_SCANCODE_ESCAPE, 27, 1, false},
    {SDL_SCANCODE_GRAVE, 192, 41, false},
    {SDL_SCANCODE_MINUS, 189, 12, false},
    {SDL_SCANCODE_EQUALS, 187, 13, false},
    {SDL_SCANCODE_BACKSPACE, 8, 14, false},
    {SDL_SCANCODE_TAB, 9, 15, false},
    {SDL_SCANCODE_LEFTBRACKET, 219, 26, false},
    {SDL_SCANCODE_RIGHTBRACKET, 221, 27, false},
    {SDL_SCANCODE_SEMICOLON, 186, 39, false},
    {SDL_SCANCODE_APOSTROPHE, 222, 40, false},
    {SDL_SCANCODE_BACKSLASH, 220, 43, false},
    {SDL_SCANCODE_NONUSHASH, 220, 43, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 226, 86, false},
    {SDL_SCANCODE_RETURN, 13, 28, false},
    {SDL_SCANCODE_COMMA, 188, 51, false},
    {SDL_SCANCODE_PERIOD, 190, 52, false},
    {SDL_SCANCODE_SLASH, 191, 53, false},
    {SDL_SCANCODE_SPACE, 32, 57, false},
    {SDL_SCANCODE_INSERT, 45, 82, true},
    {SDL_SCANCODE_DELETE, 46, 83, true},
    {SDL_SCANCODE_HOME, 36, 71, true},
    {SDL_SCANCODE_END, 35, 79, true},
    {SDL_SCANCODE_PAGEUP, 33, 73, true},
    {SDL_SCANCODE_PAGEDOWN, 34, 81, true},
    {SDL_SCANCODE_UP, 38, 72, true},
    {SDL_SCANCODE_DOWN, 40, 80, true},
    {SDL_SCANCODE_LEFT, 37, 75, true},
    {SDL_SCANCODE_RIGHT, 39, 77, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144, 69, false},
    {SDL_SCANCODE_KP_DIVIDE, 111, 53, true},
    {SDL_SCANCODE_KP_MULTIPLY, 106, 55, false},
    {SDL_SCANCODE_KP_MINUS, 109, 74, false},
    {SDL_SCANCODE_KP_PLUS, 107, 78, false},
    {SDL_SCANCODE_KP_ENTER, 13, 28, true},
    {SDL_SCANCODE_F11, 122, 87, false},
    {SDL_SCANCODE_F12, 123, 88, false},
    {SDL_SCANCODE_LSHIFT, 16, 42, false},
    {SDL_SCANCODE_RSHIFT, 16, 54, false},
    {SDL_SCANCODE_LCTRL, 17, 29, false},
    {SDL_SCANCODE_RCTRL, 17, 29, true},
    {SDL_SCANCODE_LALT, 18, 56, false},
    {SDL_SCANCODE_RALT, 18, 56, true},
    {SDL_SCANCODE_CAPSLOCK, 20, 58, false},
    {SDL_SCANCODE_LGUI, 91, 91, true},
    {SDL_SCANCODE_RGUI, 92, 92, true},
    {SDL_SCANCODE_APPLICATION, 93, 93, true},
    {SDL_SCANCODE_PAUSE, 19, 69, false},
    {SDL_SCANCODE_PRINTSCREEN, 44, 55, true},
    {SDL_SCANCODE_SCROLLLOCK, 145, 70, false},
};

// Set-1 codes of the letters A to Z and of the digits 1 to 9, 0 (SDL's order).
constexpr int letterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int digitScan[10] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Keypad keys: {SDL code, set-1 code, key with NumLock on, key with NumLock off}.
struct KeypadEntry {
    SDL_Scancode sdl;
    int scanCode;
    int numLockOn;
    int numLockOff;
};
constexpr KeypadEntry keypadTable[] = {
    {SDL_SCANCODE_KP_0, 82, 96, 45},  {SDL_SCANCODE_KP_1, 79, 97, 35},       {SDL_SCANCODE_KP_2, 80, 98, 40},
    {SDL_SCANCODE_KP_3, 81, 99, 34},  {SDL_SCANCODE_KP_4, 75, 100, 37},      {SDL_SCANCODE_KP_5, 76, 101, 12},
    {SDL_SCANCODE_KP_6, 77, 102, 39}, {SDL_SCANCODE_KP_7, 71, 103, 36},      {SDL_SCANCODE_KP_8, 72, 104, 38},
    {SDL_SCANCODE_KP_9, 73, 105, 33}, {SDL_SCANCODE_KP_PERIOD, 83, 110, 46},
};

// Relies on SDL numbering A to Z, and 1 to 9 followed by 0, without gaps, so that the offset
// indexes the arrays. key is written only on a match.
bool physicalLetterOrDigit(int sdlScancode, MappedKey& key) {
    if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z) {
        int i = sdlScancode - SDL_SCANCODE_A;
        key = {'A' + i, letterScan[i], false};
        return true;
    }
    if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_0) {
        int i = sdlScancode - SDL_SCANCODE_1;
        // The 0 key has i = 9, where '1' + 9 would be a colon, so it is handled apart. The 3 key
        // has i = 2 and gives '3' with scan code 4.
        key = {i == 9 ? '0' : '1' + i, digitScan[i], false};
        return true;
    }
    return false;
}

// The set-1 code of the key at that position, whatever the layout prints on it.
int physicalScan(int sdlScancode) {
    MappedKey key;
    if (physicalLetterOrDigit(sdlScancode, key)) return key.scanCode;
    for (const ScanEntry& e : scanTable)
        if (e.sdl == sdlScancode) return e.scanCode;
    // Neither F1 to F10 nor the keypad digits are looked up here, so they give 0 too.
    return 0;
}

bool keypadKey(int sdlScancode, uint16_t sdlMod, MappedKey& key) {
    for (const KeypadEntry& e : keypadTable) {
        if (e.sdl != sdlScancode) continue;
        // The scan code stays the same in both NumLock states. Keypad 7 with NumLock off gives 36,
        // 71, false, and the false is all that separates it from the Home key in scanTable (36,
        // 71, true).
        key = {(sdlMod & KMOD_NUM) ? e.numLockOn : e.numLockOff, e.scanCode, false};
        return true;
    }
    return false;
}

// F5 has i = 4 and gives 116 with scan code 63. The run ends at F10 (121, 68) because F11 has scan
// code 87, not 69; F11 and F12 are therefore rows of scanTable.
bool functionKey(int sdlScancode, MappedKey& key) {
    if (sdlScancode < SDL_SCANCODE_F1 || sdlScancode > SDL_SCANCODE_F10) return false;
    int i = sdlScancode - SDL_SCANCODE_F1;
    key = {112 + i, 59 + i, false};
    return true;
}

} // namespace

MappedKey mapSdlKey(int32_t sdlKeycode, int sdlScancode, uint16_t sdlMod) {
    MappedKey key;
    // SDL's key codes for letters are lower case, the virtual-key codes upper case. On a French
    // layout M sits at the semicolon's position, so that key gives 77 with scan code 39.
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z')
        return {static_cast<int>(sdlKeycode - 'a' + 'A'), physicalScan(sdlScancode), false};
    if (sdlKeycode >= '0' && sdlKeycode <= '9')
        return {static_cast<int>(sdlKeycode), physicalScan(sdlScancode), false};
    // Reached when the layout yields no plain Latin letter or digit, as for the digit row of a
    // French layout: the key at position 1 then still counts as '1'.
    if (physicalLetterOrDigit(sdlScancode, key)) return key;
    if (keypadKey(sdlScancode, sdlMod, key)) return key;
    if (functionKey(sdlScancode, key)) return key;
    for (const ScanEntry& e : scanTable)
        if (e.sdl == sdlScancode) return {e.virtualKey, e.scanCode, e.extended};
    return {};
}

// The Shift, Ctrl, Alt and GUI masks each cover the left and the right key, so either one sets the
// bit.
uint32_t modifiersFromSdl(uint16_t sdlMod) {
    uint32_t bits = 0;
    if (sdlMod & KMOD_SHIFT) bits |= ModShift;
    if (sdlMod & KMOD_CTRL) bits |= ModCtrl;
    if (sdlMod & KMOD_ALT) bits |= ModAlt;
    if (sdlMod & KMOD_GUI) bits |= ModWin;
    if (sdlMod & KMOD_NUM) bits |= ModNumLock;
    if (sdlMod & KMOD_CAPS) bits |= ModCapsLock;
    if (sdlMod & KMOD_MODE) bits |= ModAltGr | ModCtrl | ModAlt;
    return bits;
}

} // namespace platform
