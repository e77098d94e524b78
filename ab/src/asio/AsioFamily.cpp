/*
 * Turns each name of a driver list into an AsioDevice; family and devices share the list, because
 * each device's host loads its driver from it later.
 */
#include "ab/src/asio/AsioFamily.h"

#include "ab/src/asio/AsioDevice.h"

namespace {

class AsioFamily : public BackendFamily {
public:
    explicit AsioFamily(std::shared_ptr<platform::asio::AsioDriverList> drivers)
        : drivers_(std::move(drivers)) {}

    void enumerate(const EnumerationContext& context, DeviceList& devices) override {
        for (std::string name : drivers_->names()) {
            // Guarded because resize would pad a shorter name with null characters.
            if (name.size() > 32) name.resize(32);
            devices.push_back(std::make_unique<AsioDevice>(drivers_, name, context.window));
        }
    }

private:
    std::shared_ptr<platform::asio::AsioDriverList> drivers_;
};

} // namespace

std::unique_ptr<BackendFamily> asioFamily(std::shared_ptr<platform::asio::AsioDriverList> drivers) {
    return std::make_unique<AsioFamily>(std::move(drivers));
}
