#pragma once
// The device the pre-listen output plays on: the first device of the audio layer whose name begins with
// "DS " (the layer's DirectSound devices, which list the system's default output first). It is opened with
// the client's two channels on its first two ports and a latency of 60 ms, and set streaming when wanted.
// Control (GUI) thread only.

class AudioEngine;

// Stops and closes the engine's current audio device, when it has one, then opens the first "DS " device of
// the engine's list. True when that device was opened; false when there is none or it refused (the program
// then runs without pre-listening and says nothing).
bool openPrelistenDevice(AudioEngine& engine, bool startStreaming);

// The device latency the pre-listen output asks for, in ms.
constexpr int prelistenLatencyMs = 60;
