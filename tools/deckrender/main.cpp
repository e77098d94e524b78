// deckrender FILE SCRIPT OUT.wav: loads FILE on a deck, runs the script's commands in simulated time (the
// read-ahead every 50 ms of output, the render every 128 frames) and writes what the deck played.

#include "DeckScript.h"
#include "engine/deck/DeckPlayer.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"
#include "tools/common/WavFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

constexpr uint64_t maxScriptBytes = 1 << 20;
// Limits the whole output, while the parser's limit of the same size applies to a single frames
// command.
constexpr uint64_t maxOutputFrames = uint64_t{44100} * 3600;
// With 128-frame periods this is 17 * 128 = 2176 frames, or 49.3 ms at 44100 Hz.
constexpr uint32_t streamPeriods = 17; // about 50 ms

// Steers one deck through the commands and collects its output.
class Session {
public:
    explicit Session(DeckPlayer& deck) : deck_(deck) {
        left_.init(DeckPlayer::periodFrames, 44100);
        right_.init(DeckPlayer::periodFrames, 44100);
    }

    bool run(const DeckCommand& c, WavAudio& out);

private:
    void setTempo(double ratio);
    bool renderFrames(int64_t frames, WavAudio& out);
    void renderPeriod(WavAudio& out);

    DeckPlayer& deck_;
    AudioBlock left_;
    AudioBlock right_;
    // Kept so that switching key lock can apply the current tempo again.
    double tempo_ = 1.0;
    bool reverse_ = false;
    int32_t scratchDelta_ = 0;
    // Periods for which the scratch value is still to be sent; it runs down as periods are
    // rendered, not as commands are read.
    int64_t scratchPeriods_ = 0;
    // Runs on across commands, so many short frames commands get the same read-ahead rhythm as a
    // single long one.
    uint64_t periods_ = 0;
};

// With key lock the key ratio undoes the tempo's pitch change.
void Session::setTempo(double ratio) {
    tempo_ = ratio;
    if (deck_.timeStretchOn()) {
        // For a ratio of 1.25 the key ratio is 0.8 and, if the deck keeps that value, the tempo
        // ratio is 0.8 * 1.25 = 1. Without key lock the two are 1 and 1.25. The key ratio has to
        // be set first, because the next line reads it back from the deck.
        deck_.setKeyRatio(float(1.0 / ratio));
        deck_.setTempoRatio(float(deck_.keyRatio() * ratio));
    } else {
        deck_.setKeyRatio(1.0f);
        deck_.setTempoRatio(float(ratio));
    }
}

bool Session::run(const DeckCommand& c, WavAudio& out) {
    switch (c.kind) {
    case DeckCommand::Play:
        deck_.play();
        break;
    case DeckCommand::Pause:
        deck_.pause();
        break;
    case DeckCommand::Tempo:
        setTempo(c.a);
        break;
    case DeckCommand::KeyLock:
        deck_.setStretchQuality(!c.vocoder, false);
        deck_.setTimeStretchOn(c.on);
        // Has to follow setTimeStretchOn: setTempo asks the deck whether stretching is on to
        // choose how to split the ratio.
        setTempo(tempo_);
        break;
    case DeckCommand::Seek:
        deck_.seekMs(c.a);
        break;
    case DeckCommand::CueSet:
        deck_.setMainCue();
        break;
    case DeckCommand::CueJump:
        deck_.jumpToMainCue(0.0);
        break;
    case DeckCommand::LoopOn:
        // The count fits 32 bits because the parser accepts only -1 to 1000.
        deck_.setActiveLoop(Loop{c.a, c.b, int32_t(c.count)});
        deck_.setLoopActive(true);
        break;
    case DeckCommand::LoopOff:
        deck_.setLoopActive(false);
        break;
    case DeckCommand::Reverse:
        // Reverse play as a turntable gives it: timecode speed, negative.
        reverse_ = c.on;
        deck_.setScratchMode(c.on ? 2 : 0);
        break;
    case DeckCommand::Scratch:
        // Otherwise renderPeriod would go on sending the reverse speed, also after the scratch
        // periods have run out.
        reverse_ = false;
        deck_.setScratchMode(1);
        scratchDelta_ = int32_t(c.a);
        scratchPeriods_ = c.count;
        break;
    case DeckCommand::ScratchOff:
        scratchPeriods_ = 0;
        deck_.setScratchMode(0);
        break;
    case DeckCommand::Wind:
        deck_.setWind(float(c.a));
        break;
    case DeckCommand::Frames:
        // The only command that produces output. The others change the deck or this session and
        // are heard from the next frames command on.
        return renderFrames(c.count, out);
    }
    return true;
}

// Renders whole periods, so with 128-frame periods a request for 200 frames gives 256. The limit
// is tested before each period, so the output can pass it by less than one period.
bool Session::renderFrames(int64_t frames, WavAudio& out) {
    for (int64_t done = 0; done < frames; done += DeckPlayer::periodFrames) {
        if (out.frames() >= maxOutputFrames) return false;
        renderPeriod(out);
    }
    return true;
}

void Session::renderPeriod(WavAudio& out) {
    // The counter is compared before it is raised, so the read-ahead runs in periods 0, 17, 34 and
    // so on, each time ahead of that period's render.
    if (periods_++ % streamPeriods == 0) deck_.stream(50);
    // The value is sent again every period. While the deck is paused the product is -0.0, which
    // converts to 0, so reverse stands still.
    if (reverse_) deck_.setScratchValue(int32_t(-2048.0 * (deck_.isPlaying() ? 1.0 : 0.0)));
    if (scratchPeriods_ > 0) {
        deck_.setScratchValue(scratchDelta_);
        --scratchPeriods_;
    }
    deck_.render(left_, right_);
    for (uint32_t i = 0; i < DeckPlayer::periodFrames; ++i) {
        // The clamp comes before the conversion because a float outside the 16-bit range has no
        // defined integer result. A sample of 1.0 scales to 32768 and is stored as 32767; 0.5
        // becomes 16384.
        out.samples.push_back(int16_t(std::clamp(left_.data[i] * 32768.0f, -32768.0f, 32767.0f)));
        out.samples.push_back(int16_t(std::clamp(right_.data[i] * 32768.0f, -32768.0f, 32767.0f)));
    }
}

// The size is checked only after the whole file has been read. An unreadable file and one that is
// too long both give false, which is why main's message names both.
bool readScript(const char* name, std::string& text) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return text.size() <= maxScriptBytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: deckrender FILE SCRIPT OUT.wav\n");
        return 2;
    }
    std::string text, error;
    std::vector<DeckCommand> commands;
    if (!readScript(argv[2], text)) {
        std::fprintf(stderr, "deckrender: cannot read the script %s (or it is over 1 MB)\n", argv[2]);
        return 1;
    }
    if (!parseDeckScript(text, commands, error)) {
        std::fprintf(stderr, "deckrender: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    Path path;
    if (!initFileTypes() || !fromNative(argv[1], path)) {
        std::fprintf(stderr, "deckrender: %s has no path in the program's form\n", argv[1]);
        return 1;
    }
    auto deck = std::make_unique<DeckPlayer>();
    if (!deck->open() || !deck->load(path.fullPath().c_str(), nullptr)) {
        std::fprintf(stderr, "deckrender: %s cannot be played\n", argv[1]);
        return 1;
    }
    // Four read-ahead calls run before the first command, so the deck has been streamed before
    // anything is rendered.
    for (int i = 0; i < 4; ++i)
        deck->stream(50);
    Session session(*deck);
    WavAudio out;
    // Passing the limit ends the script but not the program: what was rendered up to then is still
    // written, and the exit code is 0 if the writing succeeds.
    for (const DeckCommand& command : commands)
        if (!session.run(command, out)) {
            std::fprintf(stderr, "deckrender: line %d: the output would pass an hour\n", command.line);
            break;
        }
    // The deck can be closed before writing, because out owns its samples.
    deck->close();
    if (!writeWav(argv[3], out, error)) {
        std::fprintf(stderr, "deckrender: %s\n", error.c_str());
        return 1;
    }
    std::printf("deckrender: %zu frames written to %s\n", out.frames(), argv[3]);
    return 0;
}
