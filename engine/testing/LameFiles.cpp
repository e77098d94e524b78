/*
 * Runs lame on a temporary WAV file, with the caller's options placed before the input and output
 * names.
 */
#include "LameFiles.h"

#include "DeckFiles.h"

#include "collection/testing/RunProgram.h"

#include <cstdio>

bool encodeWithLame(const std::vector<int16_t>& interleaved, uint32_t rate,
                    const std::vector<std::string>& options, const std::string& mp3Native) {
    const std::string wav = mp3Native + ".wav";
    writeWav(wav, interleaved, rate);
    std::vector<std::string> arguments{"lame", "--quiet"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(wav);
    arguments.push_back(mp3Native);
    const bool encoded = runProgram(arguments) == 0;
    // Runs after a failed encoding too, so no WAV file is left behind.
    std::remove(wav.c_str());
    return encoded;
}
