#pragma once
// The back-end for ASIO drivers: one device per driver of the driver list, named by the driver. It embeds an
// AsioHost whose buffer switches become process calls: the delivered inputs are converted to the device's
// float buffers, the block callback runs, and the float outputs are converted into the driver's half
// buffers, each direction by a codec chosen from the driver's real sample type.
//
// Threads: as AsioHost. process runs on the driver's thread, allocates nothing and takes no lock.

#include "ab/src/BackendDevice.h"
#include "ab/src/DeviceProperties.h"
#include "ab/src/asio/AsioHost.h"
#include "ab/src/asio/AsioSamples.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AsioDevice : public BackendDevice {
public:
    AsioDevice(std::shared_ptr<platform::asio::AsioDriverList> drivers, std::string name, void* window);
    ~AsioDevice() override;

    AbStatus acquire(bool on) override;
    bool isAcquired() const override { return host_.isLoaded(); }
    AbStatus prime(bool on) override;
    bool isPrimed() const override { return host_.isRunning(); }

    AsioHost& host() { return host_; }
    const AsioSampleCodec* inputCodec() const { return input_ ? &*input_ : nullptr; }
    const AsioSampleCodec* outputCodec() const { return output_ ? &*output_ : nullptr; }

    void process(void* const* inputs, int32_t inputCount, const int32_t* inputChannels, void* const* outputs,
                 int32_t outputCount, const int32_t* outputChannels);

private:
    class DeviceHost : public AsioHost {
    public:
        DeviceHost(AsioDevice& device, std::shared_ptr<platform::asio::AsioDriverList> drivers,
                   std::string name, void* window)
            : AsioHost(std::move(drivers), std::move(name), window), device_(device) {}
        void process(void* const* inputs, int32_t inputCount, const int32_t* inputChannels,
                     void* const* outputs, int32_t outputCount, const int32_t* outputChannels, uint32_t,
                     uint32_t) override {
            device_.process(inputs, inputCount, inputChannels, outputs, outputCount, outputChannels);
        }

    private:
        AsioDevice& device_;
    };

    class Ports : public DevicePorts {
    public:
        explicit Ports(AsioDevice& device) : device_(device) {}
        int portCount(bool output) const override;
        void describePort(bool output, int index, AudioPortInfo& record) const override;
        AbStatus applyPort(bool output, int index, const AudioPortInfo& record, PortFields fields) override;

    private:
        AsioDevice& device_;
    };

    void registerProperties();
    AbStatus stoppedAround(const std::function<AbStatus()>& change);
    int32_t latencyMs();
    AbStatus controlPanelValue(void* buffer, unsigned* size);

    DeviceHost host_;
    std::string name_;
    int32_t sampleRate_ = 44100;
    std::optional<AsioSampleCodec> input_;
    std::optional<AsioSampleCodec> output_;
    std::vector<float> samples_;
    std::vector<float*> inputBuffers_;
    std::vector<float*> outputBuffers_;
    Ports ports_{*this};
};
