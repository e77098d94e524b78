#pragma once
// Other programs that make and tag MP3 files for the tests: lame (the encoder, which writes ID3v2.3 and
// ID3v1 tags) and mutagen's mid3v2 (which writes ID3v2.4 tags), started without a shell.

#include <string>
#include <vector>

inline const char* const lameProgram = "/usr/bin/lame";
inline const char* const mid3v2Program = "/usr/bin/mid3v2";

bool haveProgram(const char* program);
// Two seconds of a quiet stereo 44.1 kHz 16-bit tone with a beat as a WAV file: enough for an analysis to
// give it a fingerprint.
bool writeToneWav(const std::string& native);
// lame encodes the WAV file at 128 kbit/s into mp3 with the further options (tags, such as "--tt", "Title");
// false when lame failed.
bool encodeWithLame(const std::string& wav, const std::string& mp3, const std::vector<std::string>& options);
// The same with the tone above as the WAV file.
bool encodeWithLame(const std::string& mp3, const std::vector<std::string>& tagOptions);
