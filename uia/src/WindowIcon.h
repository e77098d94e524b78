#pragma once
// The program icon of a top-level window, from the program's resources. GUI thread only.

#include "platform/video/VideoEvent.h"

#include <cstdint>

// Loads the picture resource of that id and sets it as the window's icon; a missing or unreadable one
// leaves the icon unchanged (false).
bool setWindowIconFromResource(platform::WindowHandle window, int32_t iconId);
