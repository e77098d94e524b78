// tc-generate out.wav [options] [moves]: writes our timecode record as a turntable would play it, 16-bit
// stereo at 44100 Hz.

#include "engine/turntable/TimecodeGenerator.h"
#include "tools/common/WavFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* kUsage =
    "usage: tc-generate out.wav [options] [moves]\n"
    "options:\n"
    "  --start FRAMES       needle position at the start, in frames of the record (default 1000000)\n"
    "  --seconds S          length of the file (default: the moves' length, or 10)\n"
    "  --level L            peak of a 1 bit at nominal speed, 16-bit units (default 2500)\n"
    "  --level-db DBFS      the same in dB below full scale\n"
    "  --low-ratio R        peak of a 0 bit relative to a 1 bit (default 0.5)\n"
    "  --noise RMS          white noise on both channels (default 0)\n"
    "  --noise-db DB        white noise DB below the peak of a 1 bit at nominal speed\n"
    "  --invert             channel 0 inverted\n"
    "  --swap               channels exchanged (after --invert)\n"
    "  --seed N             noise seed\n"
    "moves, played in order, then the last speed held:\n"
    "  --hold S:SPEED       constant speed\n"
    "  --ramp S:FROM:TO     speed ramp (reversals and stops are ramps through or to 0)\n"
    "  --scratch S:CENTRE:DEPTH:HZ   speed swinging back and forth\n"
    "  --lift S:POSITION:SPEED       needle lifted (silence), then dropped at POSITION frames\n"
    "  --skip S:OFFSET:SPEED         needle lifted for S seconds (0: no break), landing OFFSET frames from\n"
    "                                where it left (one revolution at 33 1/3 rpm: 79380)\n";

// Reads numbers separated by colons and succeeds only if exactly the wanted count was found:
// "2:1.5" gives 2 and 1.5. An empty text gives no numbers and so fails. The vector is cleared
// first, which lets parseMove pass the same one to several attempts.
bool parseNumbers(const char* text, std::vector<double>& values, size_t wanted) {
    values.clear();
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        double v = 0.0;
        const auto [next, ec] = std::from_chars(p, end, v);
        // from_chars accepts "inf" and "nan" as numbers, so the finite test is needed to keep them
        // out. It takes no leading blank or plus sign: "+1" is refused.
        if (ec != std::errc() || !std::isfinite(v)) return false;
        values.push_back(v);
        p = next;
        if (p < end && *p++ != ':') return false;
    }
    return values.size() == wanted;
}

// Returns false both for an option that is no move and for a move with bad numbers. An
// out-of-range move has already been appended by then; parse tries parseValue next, which knows
// none of the move options, and gives up the whole run, so that entry is never played.
bool parseMove(const std::string& option, const char* value, std::vector<TimecodeMove>& moves) {
    std::vector<double> v;
    if (option == "--hold" && parseNumbers(value, v, 2))
        moves.push_back(TimecodeMove::hold(v[0], v[1]));
    else if (option == "--ramp" && parseNumbers(value, v, 3))
        moves.push_back(TimecodeMove::ramp(v[0], v[1], v[2]));
    else if (option == "--scratch" && parseNumbers(value, v, 4))
        moves.push_back(TimecodeMove::scratch(v[0], v[1], v[2], v[3]));
    else if (option == "--lift" && parseNumbers(value, v, 3))
        moves.push_back(TimecodeMove::lift(v[0], v[1], v[2]));
    else if (option == "--skip" && parseNumbers(value, v, 3) && std::fabs(v[1]) < 1e9)
        moves.push_back(TimecodeMove::skip(v[0], v[1], v[2]));
    else
        return false;
    // The limits are tested on the finished move, so that one test serves all five kinds,
    // whichever of the fields a kind fills. The offset of a skip is not among these fields and is
    // therefore limited in its own branch above.
    const TimecodeMove& m = moves.back();
    return m.seconds >= 0.0 && m.seconds <= 3600.0 && std::fabs(m.fromSpeed) <= 10.0 &&
           std::fabs(m.toSpeed) <= 10.0 && std::fabs(m.depth) <= 10.0 && m.hertz >= 0.0 && m.hertz <= 100.0;
}

struct Options {
    std::string out;
    double start = 1.0e6;
    // Negative means not given: main then takes the length of the moves, or 10 seconds if there
    // are none.
    double seconds = -1.0;
    TimecodeGenerator::Settings settings;
    // Noise in dB below the level, applied once all options are read (negative: not given).
    double noiseDb = -1.0;
    std::vector<TimecodeMove> moves;
};

// Handles the options with a single number. The range is part of each condition, so a value out of
// range ends in the same final false as an unknown name. For --seed the upper limit is the largest
// uint32_t, which keeps the cast defined; a fraction is cut off, so 7.9 becomes seed 7. For
// --level-db the result is capped at 32767, the 16-bit peak that --level allows.
bool parseValue(const std::string& option, const char* value, Options& o) {
    std::vector<double> v;
    if (!parseNumbers(value, v, 1)) return false;
    const double x = v[0];
    if (option == "--start" && x >= 0.0 && x < 1e9)
        o.start = x;
    else if (option == "--seconds" && x > 0.0 && x <= 3600.0)
        o.seconds = x;
    else if (option == "--level" && x >= 0.0 && x <= 32767.0)
        o.settings.level = x;
    else if (option == "--level-db" && x >= -120.0 && x <= 0.0)
        o.settings.level = std::min(TimecodeGenerator::levelOfDbfs(x), 32767.0);
    else if (option == "--noise-db" && x >= 0.0 && x <= 120.0)
        o.noiseDb = x;
    else if (option == "--low-ratio" && x >= 0.0 && x <= 1.0)
        o.settings.lowRatio = x;
    else if (option == "--noise" && x >= 0.0 && x <= 32767.0)
        o.settings.noise = x;
    else if (option == "--seed" && x >= 0.0 && x <= 4294967295.0)
        o.settings.seed = static_cast<uint32_t>(x);
    else
        return false;
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    // The output name comes first and may not begin with a dash, so that a forgotten name does not
    // turn an option into a file.
    if (argc < 2 || argv[1][0] == '-') return false;
    o.out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        // The two switches without a value are tested first; whatever follows them in this chain
        // needs another argument, so "--noise" at the very end fails.
        if (option == "--invert") {
            o.settings.phaseInverted = true;
        } else if (option == "--swap") {
            o.settings.swapped = true;
        } else if (i + 1 >= argc) {
            return false;
        } else if (!parseMove(option, argv[i + 1], o.moves) && !parseValue(option, argv[i + 1], o)) {
            // Names the offending pair; main prints the usage after it.
            std::fprintf(stderr, "tc-generate: bad %s %s\n", option.c_str(), argv[i + 1]);
            return false;
        } else {
            // Steps over the value just used; the loop's own increment then passes to the next
            // option.
            ++i;
        }
    }
    // Waiting until here makes the order of --noise-db and --level irrelevant. A given --noise-db
    // also replaces the value of --noise, wherever the two stand.
    if (o.noiseDb >= 0.0) o.settings.noise = TimecodeGenerator::noiseBelow(o.settings.level, o.noiseDb);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    TimecodeGenerator generator(o.settings, o.start, o.moves);
    const int64_t movesFrames = TimecodeMotion(o.moves).totalFrames();
    // An explicit --seconds wins even if it is shorter or longer than the moves.
    const double seconds = o.seconds > 0.0   ? o.seconds
                           : movesFrames > 0 ? static_cast<double>(movesFrames) / 44100.0
                                             : 10.0;
    // Each single move is limited to an hour, but their sum is not: two holds of 2000 seconds pass
    // parsing and are stopped here, before the memory for the whole file is requested.
    if (seconds > 3600.0) {
        std::fprintf(stderr, "tc-generate: at most an hour\n");
        return 2;
    }
    WavAudio audio;
    // Rounded to the nearest frame, with two interleaved samples each: 0.5 seconds give 22050
    // frames and 44100 samples.
    const auto frames = static_cast<size_t>(std::llround(seconds * 44100.0));
    audio.samples.resize(2 * frames);
    // One generator fills the buffer in consecutive pieces. With 22050 frames these are five of
    // 4096 and a last one of 1570.
    for (size_t first = 0; first < frames; first += 4096)
        generator.generate(audio.samples.data() + 2 * first,
                           static_cast<int32_t>(std::min<size_t>(4096, frames - first)));
    std::string error;
    if (!writeWav(o.out, audio, error)) {
        std::fprintf(stderr, "tc-generate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
