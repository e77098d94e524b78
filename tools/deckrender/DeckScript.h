#pragma once
// The commands of a deckrender script, one a line ('#' starts a comment):
//   play | pause
//   tempo RATIO                 (0.1 .. 4; with key lock the pitch stays)
//   keylock on|off [vocoder]
//   seek MS
//   cue set | cue jump          (the deck's main cue)
//   loop START_MS END_MS [REPEATS] | loop off
//   reverse on|off
//   scratch DELTA PERIODS       (moves the scratch position by DELTA control steps a period; scratch off ends
//   it) wind VALUE                  (-1 .. 1) frames N                    (renders N frames, whole periods)
// Parsing checks every word and number; a bad line gives its number and what is wrong.

#include <cstdint>
#include <string>
#include <vector>

struct DeckCommand {
    enum Kind {
        Play,
        Pause,
        Tempo,
        KeyLock,
        Seek,
        CueSet,
        CueJump,
        LoopOn,
        LoopOff,
        Reverse,
        Scratch,
        ScratchOff,
        Wind,
        Frames
    };
    Kind kind = Play;
    double a = 0.0;
    double b = 0.0;
    int64_t count = 0;
    bool on = false;
    bool vocoder = false;
    int line = 0;
};

// False with a message naming the line for anything the grammar above does not allow.
bool parseDeckScript(const std::string& text, std::vector<DeckCommand>& commands, std::string& error);
