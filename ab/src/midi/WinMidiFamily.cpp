/*
 * Passes one shared MIDI system to a family object whose enumeration appends a single device built
 * on that system; family and device are each given a shared pointer to it, so neither has to
 * outlive the other.
 */
#include "ab/src/midi/WinMidiFamily.h"

#include "ab/src/midi/WinMidiDevice.h"

namespace {

class WinMidiFamily : public BackendFamily {
public:
    explicit WinMidiFamily(std::shared_ptr<platform::midi::MidiSystem> system) : system_(std::move(system)) {}
    void enumerate(const EnumerationContext&, DeviceList& devices) override {
        devices.push_back(std::make_unique<WinMidiDevice>(system_));
    }

private:
    std::shared_ptr<platform::midi::MidiSystem> system_;
};

} // namespace

std::unique_ptr<BackendFamily> winMidiFamily(std::shared_ptr<platform::midi::MidiSystem> system) {
    return std::make_unique<WinMidiFamily>(std::move(system));
}
