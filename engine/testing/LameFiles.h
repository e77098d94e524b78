#pragma once
// MP3 files made by another program's encoder for the tests: Debian's lame, run without a shell on a WAV
// file the test computes.

#include <cstdint>
#include <string>
#include <vector>

// Encodes interleaved 16-bit stereo PCM at rate into mp3Native with lame and its options (for example
// {"-t", "-b", "128"}); the WAV file it reads is written beside it and removed. False when lame is not
// installed or fails.
bool encodeWithLame(const std::vector<int16_t>& interleaved, uint32_t rate,
                    const std::vector<std::string>& options, const std::string& mp3Native);
