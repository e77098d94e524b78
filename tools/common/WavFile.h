#pragma once
// Plain 16-bit PCM WAV files for the command-line tools: reading checks every RIFF chunk against the file's
// size, writing goes to a temporary file that replaces the target only once complete.

#include <cstdint>
#include <string>
#include <vector>

struct WavAudio {
    int32_t channels = 2;
    int32_t sampleRate = 44100;
    std::vector<int16_t> samples; // interleaved

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// False with a message for anything but a well-formed 16-bit PCM file (or one larger than maxBytes).
bool readWav(const std::string& path, WavAudio& audio, std::string& error,
             uint64_t maxBytes = uint64_t{1} << 31);

bool writeWav(const std::string& path, const WavAudio& audio, std::string& error);
