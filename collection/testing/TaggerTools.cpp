/*
 * Makes MP3 files for tests by synthesizing a WAV file and running lame on it. The shorter
 * encodeWithLame writes the tone beside the target, hands it to the longer one and removes it
 * afterwards.
 */
#include "TaggerTools.h"

#include "RunProgram.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

bool haveProgram(const char* program) {
    return ::access(program, X_OK) == 0;
}

namespace {

// Shifts out the lowest byte first, whatever the host's byte order: 44100 (0xAC44) in two bytes
// goes out as 44 AC.
void putLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

bool writeToneWav(const std::string& native) {
    constexpr uint32_t rate = 44100;
    constexpr uint32_t frames = rate * 2;
    std::ofstream out(native, std::ios::binary);
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 of header plus 88200 frames of 4 bytes
    // gives 352836.
    putLittleEndian(out, 36 + frames * 4, 4);
    out << "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2); // PCM
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, rate, 4);
    putLittleEndian(out, rate * 4, 4);
    putLittleEndian(out, 4, 2);
    putLittleEndian(out, 16, 2);
    out << "data";
    putLittleEndian(out, frames * 4, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // Restarts at 0 every half second, so the envelope below falls from 1 to about 0.02 and
        // jumps back, four beats in all.
        const double beat = std::fmod(t, 0.5);
        const auto v = static_cast<int16_t>(6000.0 * std::sin(2.0 * 3.14159265358979 * 110.0 * t) *
                                            std::exp(-beat * 8.0));
        putLittleEndian(out, static_cast<uint16_t>(v), 2);
        putLittleEndian(out, static_cast<uint16_t>(v), 2);
    }
    return static_cast<bool>(out);
}

bool encodeWithLame(const std::string& wav, const std::string& mp3, const std::vector<std::string>& options) {
    std::vector<std::string> argv = {lameProgram, "--quiet", "-b", "128"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(wav);
    argv.push_back(mp3);
    return runProgram(argv) == 0;
}

bool encodeWithLame(const std::string& mp3, const std::vector<std::string>& tagOptions) {
    const std::string wav = mp3 + ".source.wav";
    if (!writeToneWav(wav)) return false;
    const bool encoded = encodeWithLame(wav, mp3, tagOptions);
    // Runs whether or not lame succeeded.
    std::remove(wav.c_str());
    return encoded;
}
