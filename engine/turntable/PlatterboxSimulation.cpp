/*
 * Builds a simulated bus from three environment variables. The options are read first; then the
 * constructor gives each channel that has a hardware id a signal and, when a folder is set, a WAV
 * sink, and registers the channel with raw pointers to both. The object keeps the ownership, so
 * signals and sinks outlive the destructor body that closes the sinks.
 */
#include "engine/turntable/PlatterboxSimulation.h"

#include "engine/turntable/PlatterboxTimecodeSignal.h"
#include "platform/usb/SimWavInput.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Channel B starts elsewhere on its record, as a second turntable would.
constexpr double kStartPositions[2] = {1.0e6, 3.0e6};

// Takes the text only as a whole: "1.5" passes, "1.5x" stops short of the end and fails. On
// failure speed keeps its value, which is how the default in Options survives.
bool parseSpeed(const char* text, double& speed) {
    const char* end = text + std::strlen(text);
    double value = 0.0;
    const auto [rest, ec] = std::from_chars(text, end, value);
    // from_chars also reads "inf" and "nan", so finiteness is tested apart from the range.
    if (ec != std::errc() || rest != end || !std::isfinite(value) || std::fabs(value) > 10.0) return false;
    speed = value;
    return true;
}

} // namespace

PlatterboxSimulation::Options PlatterboxSimulation::optionsFromEnvironment() {
    Options options;
    if (const char* speed = std::getenv("SELVANECX_PLATTERBOX_SPEED");
        speed && !parseSpeed(speed, options.speed))
        std::fprintf(stderr, "SELVANECX_PLATTERBOX_SPEED: not a speed from -10 to 10, nominal speed taken\n");
    if (const char* input = std::getenv("SELVANECX_PLATTERBOX_INPUT")) options.inputWav = input;
    if (const char* output = std::getenv("SELVANECX_PLATTERBOX_OUTPUT")) options.outputFolder = output;
    return options;
}

std::unique_ptr<PlatterboxSimulation> PlatterboxSimulation::fromEnvironment() {
    return std::make_unique<PlatterboxSimulation>(PlatterboxHardwareIds::fromSettings(),
                                                  optionsFromEnvironment());
}

std::unique_ptr<platform::SimUsbSignal> PlatterboxSimulation::makeSignal(const Options& options,
                                                                         int32_t channel) {
    if (!options.inputWav.empty()) {
        auto wav = std::make_unique<platform::SimWavInput>();
        std::string error;
        if (wav->load(options.inputWav, error)) return wav;
        std::fprintf(stderr, "SELVANECX_PLATTERBOX_INPUT: %s; timecode taken\n", error.c_str());
    }
    return std::make_unique<PlatterboxTimecodeSignal>(options.speed, kStartPositions[channel]);
}

PlatterboxSimulation::PlatterboxSimulation(const PlatterboxHardwareIds& ids, const Options& options)
    : SimUsbBus(platform::SimUsbClock::Kind::Real) {
    if (ids.loader) addLoader(*ids.loader);
    const std::optional<platform::UsbDeviceId>* channels[2] = {&ids.channelA, &ids.channelB};
    for (int32_t c = 0; c < 2; ++c) {
        if (!*channels[c]) continue;
        signals_[c] = makeSignal(options, c);
        if (!options.outputFolder.empty()) {
            auto output = std::make_unique<platform::SimWavOutput>();
            std::string error;
            // The cast turns 'A' + c back into a character, so c = 1 gives "platterbox-B.wav".
            const std::string path =
                options.outputFolder + "/platterbox-" + static_cast<char>('A' + c) + ".wav";
            if (output->open(path, error))
                outputs_[c] = std::move(output);
            else
                std::fprintf(stderr, "SELVANECX_PLATTERBOX_OUTPUT: %s; output dropped\n", error.c_str());
        }
        // The sink is null here when no folder is set or its file did not open.
        addChannel(**channels[c], signals_[c].get(), outputs_[c].get());
    }
}

// Closing the sinks explicitly, before the members are destroyed, lets a failed write be reported.
PlatterboxSimulation::~PlatterboxSimulation() {
    for (auto& output : outputs_)
        if (output && !output->close())
            std::fprintf(stderr, "Platterbox simulation: output file not written\n");
}
