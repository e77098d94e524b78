#pragma once
// The program's run from its entry point: the instance handle, the start, the main module's loop and the
// stop of the application singleton, each guarded against running out of memory. GUI thread only.

#include <cstdint>

class Application;
class Module;

// Stores the handle in the singleton and returns the singleton (null when there is none).
Application* uiaSetInstance(void* instanceHandle);

// startApplication; runApplication when it succeeded; stopApplication in any case.
void uiaRun();
bool startApplication();
void runApplication();
void stopApplication();

// The singleton's main module, or null.
Module* currentModule();

// The program's exported entry: the singleton for an index of 0 or less, else null.
extern "C" __attribute__((visibility("default"))) Application* KyUIAEntry(void* unused, int32_t index);
