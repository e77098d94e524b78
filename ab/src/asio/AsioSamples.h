#pragma once
// The conversion between one ASIO sample type and the audio layer's float samples, one channel at a time.
// The type decides it, not only its width: little-endian integers of 16, 24 and 32 bits and 32-bit floats go
// through the layer's SampleConverter; big-endian types, 64-bit floats and the 32-bit containers of 16 to 24
// significant bits through kernels of their own. Float to integer saturates.
//
// A plain value; any thread; no allocation, no lock.

#include "ab/src/SampleConverter.h"
#include "platform/audio/AsioDriver.h"

#include <optional>

class AsioSampleCodec {
public:
    AsioSampleCodec(platform::asio::AsioSampleType type, bool toFloat);
    bool converts() const { return converts_; }
    platform::asio::AsioSampleType type() const { return type_; }
    // Driver samples to floats (an input codec) or floats to driver samples (an output codec).
    void convert(const void* source, void* target, int frames) const;

private:
    platform::asio::AsioSampleType type_;
    bool toFloat_;
    bool converts_ = false;
    std::optional<SampleConverter> converter_;
};
