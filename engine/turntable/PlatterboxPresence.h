#pragma once
// Whether the Platterbox is plugged in and ready: its loader device stands for the hardware, its two channel
// devices appear once the firmware runs. Stateless: every call looks at the bus again. Called from the user
// interface thread, the wait dialog's job thread and the Platterbox workers (never while they stream).

#include "engine/turntable/PlatterboxHardwareIds.h"
#include "platform/usb/UsbHost.h"

#include <atomic>
#include <cstdint>

constexpr int32_t platterboxReady = 1;
constexpr int32_t platterboxNotConnected = 0;
constexpr int32_t platterboxNotReady = -1;

// Time the loader needs after a restart before the channels are looked for.
constexpr uint32_t platterboxRestartWaitMs = 1500;

// On the installed host (PlatterboxHost.h) with the ids from the settings.
bool platterboxInterfacePresent(int32_t channel);
int32_t platterboxPresence(bool allowRestart);

// The same on a given host with given ids. The wait after a restart passes on the host's clock and ends early
// once *cancel turns true.
bool platterboxInterfacePresent(platform::UsbHost& host, const PlatterboxHardwareIds& ids, int32_t channel);
int32_t platterboxPresence(platform::UsbHost& host, const PlatterboxHardwareIds& ids, bool allowRestart,
                           const std::atomic<bool>* cancel = nullptr);
