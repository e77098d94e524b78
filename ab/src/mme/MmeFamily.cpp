#include "ab/src/mme/MmeFamily.h"

#include "ab/src/mme/MmeDevice.h"

namespace {

class MmeFamily : public BackendFamily {
public:
    explicit MmeFamily(std::shared_ptr<platform::wave::WaveSystem> system) : system_(std::move(system)) {}

    void enumerate(const EnumerationContext&, DeviceList& devices) override {
        for (int i = 0; i < system_->outCount(); ++i)
            devices.push_back(std::make_unique<MmeDevice>(system_, i));
    }

private:
    std::shared_ptr<platform::wave::WaveSystem> system_;
};

} // namespace

std::unique_ptr<BackendFamily> mmeFamily(std::shared_ptr<platform::wave::WaveSystem> system) {
    return std::make_unique<MmeFamily>(std::move(system));
}
