/*
 * Turns script text into a list of DeckCommand values without touching a deck. parseDeckScript
 * cuts each line at '#', splits it into words and hands them to parseWords, which picks the
 * command by verb and word count and checks the arguments with number and onOff. The first bad
 * line ends the parse with its line number in the message. Ranges are enforced here, so later code
 * can narrow the numbers without checking them again.
 */
#include "DeckScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace {

constexpr int64_t maxFrames = int64_t{44100} * 3600; // one hour of output at most per command

// The whole word must be a number: "1.5x" fails because p stops before end. The out value may be
// written even when the range check then fails, so it counts only after a true result.
bool number(const std::string& word, double low, double high, double& out) {
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out) && out >= low && out <= high;
}

bool onOff(const std::string& word, bool& on) {
    on = word == "on";
    return on || word == "off";
}

// One line's words into a command; false with what is wrong.
bool parseWords(const std::vector<std::string>& w, DeckCommand& c, std::string& what) {
    const std::string& verb = w[0];
    size_t n = w.size();
    double value = 0.0;
    if (verb == "play" && n == 1)
        c.kind = DeckCommand::Play;
    else if (verb == "pause" && n == 1)
        c.kind = DeckCommand::Pause;
    else if (verb == "tempo" && n == 2 && number(w[1], 0.1, 4.0, c.a))
        c.kind = DeckCommand::Tempo;
    else if (verb == "keylock" && (n == 2 || (n == 3 && w[2] == "vocoder")) && onOff(w[1], c.on)) {
        c.kind = DeckCommand::KeyLock;
        c.vocoder = n == 3;
    } else if (verb == "seek" && n == 2 && number(w[1], 0.0, 1e9, c.a))
        c.kind = DeckCommand::Seek;
    else if (verb == "cue" && n == 2 && (w[1] == "set" || w[1] == "jump"))
        c.kind = w[1] == "set" ? DeckCommand::CueSet : DeckCommand::CueJump;
    else if (verb == "loop" && n == 2 && w[1] == "off")
        c.kind = DeckCommand::LoopOff;
    else if (verb == "loop" && (n == 3 || n == 4) && number(w[1], 0.0, 1e9, c.a) &&
             number(w[2], c.a, 1e9, c.b)) {
        c.kind = DeckCommand::LoopOn;
        // Without a repeat count the loop gets -1. A given count is cut to a whole number, so 2.9
        // becomes 2.
        c.count = -1;
        if (n == 4 && !number(w[3], -1.0, 1000.0, value)) return (what = "bad repeat count"), false;
        if (n == 4) c.count = int64_t(value);
    } else if (verb == "reverse" && n == 2 && onOff(w[1], c.on))
        c.kind = DeckCommand::Reverse;
    else if (verb == "scratch" && n == 2 && w[1] == "off")
        c.kind = DeckCommand::ScratchOff;
    else if (verb == "scratch" && n == 3 && number(w[1], -30000.0, 30000.0, c.a) &&
             number(w[2], 0.0, 1e6, value)) {
        c.kind = DeckCommand::Scratch;
        c.count = int64_t(value);
    } else if (verb == "wind" && n == 2 && number(w[1], -1.0, 1.0, c.a))
        c.kind = DeckCommand::Wind;
    else if (verb == "frames" && n == 2 && number(w[1], 0.0, double(maxFrames), value)) {
        c.kind = DeckCommand::Frames;
        c.count = int64_t(value);
    } else {
        what = "unknown command or bad arguments";
        return false;
    }
    return true;
}

} // namespace

// Commands are appended as they are parsed, so after a failure the vector still holds those from
// the lines before the bad one.
bool parseDeckScript(const std::string& text, std::vector<DeckCommand>& commands, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // Blank and comment lines are skipped but still counted, which keeps the reported line
        // numbers right, and parseWords never sees an empty list.
        if (w.empty()) continue;
        DeckCommand command;
        command.line = number;
        std::string what;
        if (!parseWords(w, command, what)) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        }
        commands.push_back(command);
    }
    return true;
}
