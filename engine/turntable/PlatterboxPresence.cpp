/*
 * Answers presence questions by asking the host about parsed ids. The loader decides whether
 * hardware is connected at all, then both channels decide whether it is ready, with one optional
 * restart and wait between two looks.
 */
#include "engine/turntable/PlatterboxPresence.h"

#include "engine/turntable/PlatterboxHost.h"
#include "engine/turntable/PlatterboxPause.h"

namespace {

bool present(platform::UsbHost& host, const std::optional<platform::UsbDeviceId>& id) {
    // An id that did not parse counts as absent, and the test keeps the empty optional from being
    // dereferenced.
    return id && host.isPresent(*id);
}

bool bothChannels(platform::UsbHost& host, const PlatterboxHardwareIds& ids) {
    return present(host, ids.channelA) && present(host, ids.channelB);
}

} // namespace

bool platterboxInterfacePresent(platform::UsbHost& host, const PlatterboxHardwareIds& ids, int32_t channel) {
    return present(host, ids.channel(channel));
}

int32_t platterboxPresence(platform::UsbHost& host, const PlatterboxHardwareIds& ids, bool allowRestart,
                           const std::atomic<bool>* cancel) {
    // Passing this check also proves that ids.loader holds a value, which the restart below
    // dereferences.
    if (!present(host, ids.loader)) return platterboxNotConnected;
    if (bothChannels(host, ids)) return platterboxReady;
    if (!allowRestart) return platterboxNotReady;
    // A refused restart still gets its wait: the firmware may be coming up on its own.
    host.restart(*ids.loader);
    platterboxPause(host, platterboxRestartWaitMs, cancel);
    // A cancelled wait still ends in this second look at the bus.
    return bothChannels(host, ids) ? platterboxReady : platterboxNotReady;
}

bool platterboxInterfacePresent(int32_t channel) {
    return platterboxInterfacePresent(platterboxHost(), PlatterboxHardwareIds::fromSettings(), channel);
}

int32_t platterboxPresence(bool allowRestart) {
    return platterboxPresence(platterboxHost(), PlatterboxHardwareIds::fromSettings(), allowRestart);
}
