#pragma once
// The program's log of its start-up and shut-down steps: "SelvaneCX.log" in the collection folder, opened by
// the application's open and closed as the last step of its shut-down. Every run appends: an empty line and
// ">>> LOG OPEN, <time>", the steps, then an empty line and "<<< LOG CLOSE, <time>" (the time as asctime
// writes it, with its own line feed). Every line is flushed at once, so the file shows each step completed
// before a failure. Lines ask for nothing when the log is not open. One process-wide stream; only the GUI
// thread writes (no lock).

#include <ctime>
#include <functional>
#include <string>

class Path;

// Opens the log on file (a file path with a type), at its end (created when missing), and writes the open
// lines; a file that cannot be opened leaves the log closed, silently.
void openLogFile(const Path& file);
// The text's bytes, one line feed, then a flush.
void logLine(const std::string& text);
void logBlankLine();
// An empty line and the close line, then the stream is closed.
void closeLogFile();
// Whether openLogFile ever opened the stream in this process.
bool logOpened();
bool isLogOpen();

// The time the open and close lines show: time() unless a test sets its own (an empty function restores it).
void setLogClock(std::function<std::time_t()> clock);
// asctime's text for a local time: "Wed Jun 30 21:49:08 1993\n".
std::string asctimeText(const std::tm& time);
// The log clock's local time now, as asctime writes it but without its line feed, for lines that say when.
std::string logTimeText();
