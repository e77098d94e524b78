#pragma once
// The wait for the Platterbox at the audio start: when the interface is not ready, the audio start runs
// the wait job, which shows the user interface's wait dialog over the main window as a threaded job with
// the given title and returns once the interface is there or the user gave up. The user interface installs
// the job when it starts; without one the audio start goes on at once. GUI thread.

class CxApp;

using PlatterboxWaitJob = void (*)(CxApp& app, const char* title);

void setPlatterboxWaitJob(PlatterboxWaitJob job);
PlatterboxWaitJob platterboxWaitJob();

// The title of the wait job's window.
constexpr const char* platterboxWaitTitle = "Selvane Caldrix";
