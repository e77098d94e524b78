#pragma once
// The looping-buffer devices of one sound system: one "DS " device per output device of the system (at most
// 16, the system's default first), each offering the system's capture devices (at most 32).

#include "ab/src/BackendFamily.h"

#include <memory>

namespace platform::ds {
class DsSystem;
}

std::unique_ptr<BackendFamily> directSoundFamily(std::shared_ptr<platform::ds::DsSystem> system);
