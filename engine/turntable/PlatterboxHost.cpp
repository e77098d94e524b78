/*
 * Resolves the host anew on each call: an installed pointer wins, otherwise a default built on
 * first need is returned.
 */
#include "engine/turntable/PlatterboxHost.h"

#include "engine/turntable/PlatterboxSimulation.h"
#include "platform/usb/LibusbHost.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Not owned: whoever installs a host keeps it alive until it is replaced.
std::atomic<platform::UsbHost*> installed{nullptr};

std::unique_ptr<platform::UsbHost> makeDefaultHost() {
    const char* mode = std::getenv("SELVANECX_PLATTERBOX");
    if (mode && std::strcmp(mode, "sim") == 0) return PlatterboxSimulation::fromEnvironment();
    return std::make_unique<platform::LibusbHost>();
}

} // namespace

platform::UsbHost& platterboxHost() {
    if (platform::UsbHost* host = installed.load(std::memory_order_acquire)) return *host;
    // Initialised once even under concurrent first calls; later changes to the environment
    // variable have no effect.
    static const std::unique_ptr<platform::UsbHost> host = makeDefaultHost();
    return *host;
}

void setPlatterboxHost(platform::UsbHost* host) {
    installed.store(host, std::memory_order_release);
}
