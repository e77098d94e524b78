#pragma once
// Where the device manager's devices come from: a driver family creates one device object per device of its
// kind when the manager enumerates. The manager asks the families in order (ASIO drivers, the MIDI device,
// DirectSound devices, MME devices) and depends on the back-ends only here.
//
// Which families a new manager asks: the factory a test installed; otherwise the simulated families when
// SELVANECX_AUDIO is "sim"; otherwise the system's own. The control thread only.

#include <functional>
#include <memory>
#include <vector>

class BackendDevice;

using DeviceList = std::vector<std::unique_ptr<BackendDevice>>;

struct EnumerationContext {
    void* window = nullptr; // the window handle given to the manager, for drivers that want one
};

class BackendFamily {
public:
    virtual ~BackendFamily() = default;
    // Creates the family's devices, in its own order, and appends them.
    virtual void enumerate(const EnumerationContext& context, DeviceList& devices) = 0;
};

using BackendFamilies = std::vector<std::unique_ptr<BackendFamily>>;
using BackendFamilyFactory = std::function<BackendFamilies()>;

// The families for the next manager.
BackendFamilies makeBackendFamilies();
// Installs a factory in place of the choice by SELVANECX_AUDIO; an empty one restores that choice.
void setBackendFamilyFactory(BackendFamilyFactory factory);

// The families of the machine's own audio and MIDI system.
BackendFamilies systemBackendFamilies();
// The program's back-ends over simulated system layers (ab/src/sim): sound without hardware, for tests.
BackendFamilies simulatedBackendFamilies();
