/*
 * Appends lines to one process-wide stream and flushes after each. Text, blank lines and stamps
 * all pass through writeBytes, which drops them while streamOpen is false, so callers need no
 * check of their own. Stamps take their time from logClock when one is set, otherwise from time().
 */
#include "app/LogFile.h"

#include "gp/src/Common/FileStream.h"
#include "gp/src/Common/Path.h"

#include <cstdio>

namespace {

FileStream logStream;
// Set by the first successful open and not cleared by closing, unlike streamOpen.
bool opened = false;
bool streamOpen = false;
std::function<std::time_t()> logClock;

std::time_t now() {
    return logClock ? logClock() : std::time(nullptr);
}

void writeBytes(const std::string& text) {
    if (!isLogOpen()) return;
    if (!text.empty()) logStream.write(text.data(), text.size());
    logStream.write("\n", 1);
    logStream.flush();
}

std::string nowText() {
    std::time_t t = now();
    std::tm local{};
    localtime_r(&t, &local);
    return asctimeText(local);
}

// The open and close lines go through the same 128-byte buffer as they always did.
void writeStamp(const char* pattern) {
    // The time text brings its own line feed and writeBytes adds another, so an empty line follows
    // each stamp.
    char line[128];
    std::snprintf(line, sizeof line, pattern, nowText().c_str());
    writeBytes(line);
}

} // namespace

std::string asctimeText(const std::tm& time) {
    static const char days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = time.tm_wday >= 0 && time.tm_wday < 7 ? days[time.tm_wday] : "???";
    const char* month = time.tm_mon >= 0 && time.tm_mon < 12 ? months[time.tm_mon] : "???";
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", day, month, time.tm_mday,
                  time.tm_hour, time.tm_min, time.tm_sec, 1900 + time.tm_year);
    return text;
}

std::string logTimeText() {
    std::string text = nowText();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void openLogFile(const Path& file) {
    logStream.close();
    // Cleared before the attempt, so after a failed open later lines are dropped.
    streamOpen = false;
    // Update keeps what earlier runs wrote (and creates the file the first time); a replacing write would
    // show nothing of this run until the close.
    if (!logStream.open(file, FileMode::Update)) return;
    // Must come before the first write, so that this run's lines land behind those of earlier
    // runs.
    logStream.file().seek(0, SeekFromEnd);
    opened = true;
    streamOpen = true;
    logBlankLine();
    writeStamp(">>> LOG OPEN, %s");
}

void logLine(const std::string& text) {
    writeBytes(text);
}

void logBlankLine() {
    logLine(std::string());
}

void closeLogFile() {
    // Both closing lines need streamOpen still true; clearing it first would lose them.
    logBlankLine();
    writeStamp("<<< LOG CLOSE, %s");
    if (opened) logStream.close();
    streamOpen = false;
}

bool logOpened() {
    return opened;
}

bool isLogOpen() {
    return streamOpen;
}

void setLogClock(std::function<std::time_t()> clock) {
    logClock = std::move(clock);
}
