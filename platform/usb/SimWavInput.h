#pragma once
// A simulated device's input signal played from a 16-bit PCM WAV file at 44100 Hz (mono or stereo), over and
// over. The file is read whole when it is loaded (at most maxBytes); fill() then only copies. One thread
// fills at a time.

#include "platform/usb/SimUsbSignal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class SimWavInput : public SimUsbSignal {
public:
    // False with a message for a missing file or anything but the format above.
    bool load(const std::string& nativePath, std::string& error, uint64_t maxBytes = uint64_t{256} << 20);

    void fill(int16_t* frames, int32_t count) override;
    size_t frames() const { return samples_.size() / 2; }

    // Parses a WAV file held in memory into interleaved stereo samples.
    static bool parse(const std::vector<uint8_t>& bytes, std::vector<int16_t>& stereo, std::string& error);

private:
    std::vector<int16_t> samples_;
    size_t at_ = 0;
};

} // namespace platform
