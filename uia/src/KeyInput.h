#pragma once
// Framework key and character records from the back-end's key and text events: the part of the window
// procedure that turns keyboard input into EventKeyDown, EventKeyUp and EventChar. GUI thread.

#include "uia/src/FrameworkEvents.h"

#include "platform/video/VideoEvent.h"

#include <string>

// The key message parameter (scan code in bits 16 to 23, extended bit 24) of a back-end key event.
uint32_t keyParameter(const platform::VideoEvent& event);

// False when the key has no code (modifier keys, Pause, F13 and the like): no key event then.
bool keyDownFromVideo(const platform::VideoEvent& event, KeyDownEventData& data);
bool keyUpFromVideo(const platform::VideoEvent& event, KeyUpEventData& data);

// The characters of a Text event, one Windows-1252 byte each ('?' for those outside the set).
std::string charactersFromVideo(const platform::VideoEvent& event);
