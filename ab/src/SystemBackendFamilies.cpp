// The machine's own driver families, in the device manager's order. The Linux back-ends (ASIO over JACK, the
// MIDI device over the ALSA sequencer, DirectSound and MME over ALSA PCM) join this list as they are built;
// until then the machine offers no devices.

#include "ab/src/BackendFamily.h"

BackendFamilies systemBackendFamilies() {
    return {};
}
