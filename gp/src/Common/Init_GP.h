#pragma once
// Start and stop of the general library, the version check every library makes against it, and the
// fatal-error report that all assertions end in. Main thread only, except fatalError.

#include <cstdint>

constexpr uint32_t gpVersion = 0x01020001;
constexpr uint32_t gpBuild = 0x00060031;

bool gpInit(uint32_t version, uint32_t build);
void gpExit();
void gpCheckVersion(uint32_t version, uint32_t build);

// Reports "Error <file>:<line>" and ends the process with exit code 1. Never returns.
[[noreturn]] void fatalError(const char* sourceFile, int line);

// printf-style text to the debugger output (stderr here), at most 511 characters.
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
