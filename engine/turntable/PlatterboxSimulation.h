#pragma once
// The simulated Platterbox: a simulated bus with the loader and both channels present, under the hardware
// ids of the settings, on the real clock, so that the workers run as they would on the hardware. Each
// channel's input is our timecode record at a constant speed (SELVANECX_PLATTERBOX_SPEED, nominal when
// unset) or a WAV file played in a loop (SELVANECX_PLATTERBOX_INPUT); its output is written to
// "platterbox-A.wav" and "platterbox-B.wav" in the folder SELVANECX_PLATTERBOX_OUTPUT, or dropped. A value
// that cannot be used is reported on stderr and the default taken. Owns its signals and sinks; destroy it
// only after the devices on it have stopped.

#include "engine/turntable/PlatterboxHardwareIds.h"
#include "platform/usb/SimUsbBus.h"
#include "platform/usb/SimWavOutput.h"

#include <memory>
#include <string>

class PlatterboxSimulation : public platform::SimUsbBus {
public:
    struct Options {
        double speed = 1.0;
        std::string inputWav;     // empty: timecode
        std::string outputFolder; // empty: output dropped
    };

    PlatterboxSimulation(const PlatterboxHardwareIds& ids, const Options& options);
    ~PlatterboxSimulation() override;

    static Options optionsFromEnvironment();
    static std::unique_ptr<PlatterboxSimulation> fromEnvironment();

private:
    std::unique_ptr<platform::SimUsbSignal> makeSignal(const Options& options, int32_t channel);

    std::unique_ptr<platform::SimUsbSignal> signals_[2];
    std::unique_ptr<platform::SimWavOutput> outputs_[2];
};
