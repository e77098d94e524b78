#pragma once
// The ASIO devices of a driver list: one per driver, named by the driver (at most 32 characters).

#include "ab/src/BackendFamily.h"

#include <memory>

namespace platform::asio {
class AsioDriverList;
}

std::unique_ptr<BackendFamily> asioFamily(std::shared_ptr<platform::asio::AsioDriverList> drivers);
