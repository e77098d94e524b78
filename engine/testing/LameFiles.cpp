#include "LameFiles.h"

#include "DeckFiles.h"

#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

bool encodeWithLame(const std::vector<int16_t>& interleaved, uint32_t rate,
                    const std::vector<std::string>& options, const std::string& mp3Native) {
    const std::string wav = mp3Native + ".wav";
    writeWav(wav, interleaved, rate);
    std::vector<std::string> arguments{"lame", "--quiet"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(wav);
    arguments.push_back(mp3Native);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0)
        waitpid(child, &status, 0);
    std::remove(wav.c_str());
    return status == 0;
}
