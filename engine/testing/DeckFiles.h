#pragma once
// Files for the deck tests: a temporary folder that removes itself, 16-bit stereo WAV files, and the
// program's form of a native name.

#include "gp/src/Common/Path.h"

#include <cstdint>
#include <string>
#include <vector>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string native(const std::string& name) const { return root_ + "/" + name; }
    // The file's Path in the program's form, with its type identified when the file exists.
    Path path(const std::string& name) const;

private:
    std::string root_;
};

void writeFile(const std::string& native, const std::vector<uint8_t>& bytes);
// Interleaved 16-bit stereo PCM at the given rate.
void writeWav(const std::string& native, const std::vector<int16_t>& interleaved, uint32_t rate = 44100);
