#pragma once
// Start and stop of the general library, the version check every library makes against it, and the
// fatal-error report that all assertions end in. gpInit/gpExit run on the main thread; fatalError and
// debugPrint may be called from any thread.

#include <cstdint>

constexpr uint32_t gpVersion = 0x01020001;
constexpr uint32_t gpBuild = 0x00060031;

bool gpInit(uint32_t version, uint32_t build);
void gpExit(); // safe after a failed or partial start, and twice
bool gpInitialised();
void gpCheckVersion(uint32_t version, uint32_t build);

// Reports "Error <file>:<line>" in the message box and ends the process with exit code 1. Never returns.
[[noreturn]] void fatalError(const char* sourceFile, int line);

// printf-style text to the debugger output (stderr here), cut to 511 characters.
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
