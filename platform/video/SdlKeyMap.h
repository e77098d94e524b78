#pragma once
// Turns SDL's key and scan codes into the key of the window layer: the virtual-key code, the set-1 scan
// code and the extended-key bit that the key tables are written in. Letters and digits follow the keyboard
// layout (SDL key code); every other key its physical position (SDL scan code). Keypad keys follow NumLock:
// off gives the navigation keys, on the keypad digits. Pure functions, any thread.

#include <cstdint>

namespace platform {

struct MappedKey {
    int virtualKey = 0; // 0: a key the window layer does not know
    int scanCode = 0;   // set-1 make code, without the keypad's 0x80
    bool extended = false;
};

// sdlKeycode is an SDL_Keycode, sdlScancode an SDL_Scancode, sdlMod the SDL_Keymod bits of the event.
MappedKey mapSdlKey(int32_t sdlKeycode, int sdlScancode, uint16_t sdlMod);

// VideoModifier bits from SDL_Keymod bits. AltGr (KMOD_MODE) counts as Ctrl+Alt, as the program's key
// files expect of it.
uint32_t modifiersFromSdl(uint16_t sdlMod);

} // namespace platform
