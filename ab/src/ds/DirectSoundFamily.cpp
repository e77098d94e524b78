/*
 * Turns the outputs a sound system lists into DirectSoundDevice objects appended to the caller's
 * list. The devices share ownership of the system, so it outlives the family if need be, and each
 * gets its own copy of one capped capture list.
 */
#include "ab/src/ds/DirectSoundFamily.h"

#include "ab/src/ds/DirectSoundDevice.h"

namespace {

constexpr size_t maxOutputs = 16;
constexpr size_t maxCaptures = 32;

class DirectSoundFamily : public BackendFamily {
public:
    explicit DirectSoundFamily(std::shared_ptr<platform::ds::DsSystem> system) : system_(std::move(system)) {}

    void enumerate(const EnumerationContext& context, DeviceList& devices) override {
        std::vector<platform::ds::DsDeviceInfo> outputs = system_->outputDevices();
        std::vector<platform::ds::DsDeviceInfo> captures = system_->captureDevices();
        // Entries past a cap fall off the end, so the system's own order decides which devices
        // stay.
        if (outputs.size() > maxOutputs) outputs.resize(maxOutputs);
        if (captures.size() > maxCaptures) captures.resize(maxCaptures);
        for (const auto& output : outputs)
            devices.push_back(std::make_unique<DirectSoundDevice>(system_, output, captures, context.window));
    }

private:
    std::shared_ptr<platform::ds::DsSystem> system_;
};

} // namespace

std::unique_ptr<BackendFamily> directSoundFamily(std::shared_ptr<platform::ds::DsSystem> system) {
    return std::make_unique<DirectSoundFamily>(std::move(system));
}
