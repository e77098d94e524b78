/*
 * Turns one back-end event into the framework's key or character data. Both key functions build
 * the message parameter, translate it with the modifiers stored in the event, and leave data
 * untouched when no code is found. Text events take their own path and produce bytes instead of
 * codes.
 */
#include "uia/src/KeyInput.h"

#include "uia/src/KeyCodes.h"

#include "platform/video/Windows1252.h"

uint32_t keyParameter(const platform::VideoEvent& event) {
    // Scan code 0x1D with the extended flag gives 0x011D0000; the mask keeps a wider scan code out
    // of bit 24.
    return (static_cast<uint32_t>(event.scanCode & 0xFF) << 16) | (event.extended ? 1u << 24 : 0u);
}

bool keyDownFromVideo(const platform::VideoEvent& event, KeyDownEventData& data) {
    int32_t scanKey = -1;
    int32_t code =
        translateKeyWith(event.virtualKey, keyParameter(event), modifiersFromVideo(event.modifiers), scanKey);
    if (code == -1) return false;
    data = {code, scanKey, !event.repeat};
    return true;
}

bool keyUpFromVideo(const platform::VideoEvent& event, KeyUpEventData& data) {
    int32_t scanKey = -1;
    int32_t code =
        translateKeyWith(event.virtualKey, keyParameter(event), modifiersFromVideo(event.modifiers), scanKey);
    if (code == -1) return false;
    data = {code, scanKey};
    return true;
}

std::string charactersFromVideo(const platform::VideoEvent& event) {
    if (event.type != platform::VideoEventType::Text) return {};
    return platform::windows1252FromUtf8(event.text);
}
