#pragma once
// The wave devices of one system: one "MME " device per output device.

#include "ab/src/BackendFamily.h"

#include <memory>

namespace platform::wave {
class WaveSystem;
}

std::unique_ptr<BackendFamily> mmeFamily(std::shared_ptr<platform::wave::WaveSystem> system);
