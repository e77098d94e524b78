#pragma once
// The transport record of the audio layer: where an external MIDI clock's song stands at the start of an
// audio block, at what tempo, and whether it plays. The MIDI clock receiver fills it once per block; the
// fields without a name of their own stay zero. A plain value.

#include <cstdint>

enum TimeInfoFlags : int32_t {
    TimeInfoChanged = 1, // transport started, continued or stopped since the last record
    TimeInfoPlaying = 2,
    TimeInfoPpqValid = 0x200,
    TimeInfoTempoValid = 0x400,
};

struct TimeInfo {
    double samplePos = 0; // engine frame counter at the block start
    double sampleRate = 44100;
    double unused1 = 0;
    double ppqPos = 0;  // position in quarter notes
    double tempo = 120; // quarter notes per minute
    double unused2[3] = {0, 0, 0};
    int32_t timeSigNumerator = 4;
    int32_t timeSigDenominator = 4;
    int32_t unused3[3] = {0, 0, 0};
    int32_t flags = 0; // TimeInfoFlags
};
