#pragma once
// The 4-point cubic (Catmull-Rom) interpolator of the audio stream, for device and engine rates in no small
// integer ratio (48000 and 44100). One call turns inputCount samples of one channel into outputCount samples,
// stepping step input samples per output; the exact ratio of each block is given, so consecutive blocks tile.
// The state of a channel is six floats: five history samples and the last fraction. The output lags the
// input by about three samples, and a quadratic signal comes out exact. With a step above 1 the history takes
// one sample per change of the integer position, so samples in between are skipped.
//
// Device thread, inside the stream's lock: no allocation, no lock, no system call.

// state: 6 floats, zero to start.
void cubicInterpolate(const float* source, float* destination, int outputCount, int inputCount, double step,
                      float* state);
