// rate-check [FRAMES...]
// Pushes a 1 kHz sine at -6 dBFS through the audio stream between a device at 88200 Hz or 48000 Hz and a
// client that takes only 44100 Hz, in device blocks of FRAMES (default: 10 ms blocks and 441-frame blocks),
// both ways: the device's input as the client receives it, and the client's output as the device plays it.
// Prints the level, the frequency and the signal-to-noise ratio (everything that is not the sine counts as
// noise) of one second after the first tenth.

#include "ab/src/AudioClientBase.h"
#include "ab/src/AudioStream.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double kTone = 1000.0;
constexpr double kAmplitude = 0.5;
constexpr int kEngineRate = 44100;

// A client at 44100 Hz only: it keeps what it receives and plays a sine.
class ToneClient : public AudioClientBase {
public:
    void process(float* const* inputs, float* const*, int inCount, int, int frames) override;
    bool supportsSampleRate(float rate) override { return static_cast<int>(rate) == kEngineRate; }
    void getInputChannelName(int, std::string&) override {}
    void getOutputChannelName(int, std::string&) override {}
    int inputChannelCount() override { return 1; }
    int outputChannelCount() override { return 1; }
    void sampleRateChanged(float) override {}

    std::vector<float> received;
    int64_t played = 0;
    float* const* outputs = nullptr;
};

void ToneClient::process(float* const* inputs, float* const* outs, int inCount, int outCount, int frames) {
    if (inCount > 0) received.insert(received.end(), inputs[0], inputs[0] + frames);
    for (int i = 0; i < frames && outCount > 0; ++i)
        outs[0][i] = static_cast<float>(
            kAmplitude * std::sin(2 * M_PI * kTone * static_cast<double>(played + i) / kEngineRate));
    played += frames;
}

// The engine's part of the stream, which the stream alone does not need here.
class ToolEngine : public AudioStream {
public:
    using AudioStream::AudioStream;
    bool isChannelMuted(bool, int) const override { return false; }
    bool readMidiEvent(int, MidiEvent*, int, int* nextOffset) override {
        *nextOffset = -1;
        return false;
    }
    void rewindMidiRing() override {}
    void getTimeInfo(TimeInfo* info) override { *info = TimeInfo{}; }
    const int* inputPortList() const override { return ports_; }
    const int* outputPortList() const override { return ports_; }
    bool open(void*) override { return true; }
    void close() override {}
    void sendMidi(const MidiEvent*) override {}
    void setChannelMuted(bool, int, bool) override {}

private:
    int ports_[32] = {};
};

struct Fit {
    double amplitude = 0;
    double frequency = 0; // cycles a sample
    double noise = 0;     // mean square of what is not the sine
};

// The sine of the given frequency (with an offset) nearest to the samples, by least squares.
Fit fitAt(const std::vector<float>& x, double frequency) {
    double m[3][4] = {};
    for (size_t n = 0; n < x.size(); ++n) {
        const double phase = 2 * M_PI * frequency * static_cast<double>(n);
        const double v[3] = {std::sin(phase), std::cos(phase), 1.0};
        for (int a = 0; a < 3; ++a) {
            m[a][3] += v[a] * x[n];
            for (int b = 0; b < 3; ++b)
                m[a][b] += v[a] * v[b];
        }
    }
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            if (r == c || m[c][c] == 0) continue;
            const double f = m[r][c] / m[c][c];
            for (int k = 0; k < 4; ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    const double s = m[0][3] / m[0][0], co = m[1][3] / m[1][1], dc = m[2][3] / m[2][2];
    double residual = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        const double phase = 2 * M_PI * frequency * static_cast<double>(n);
        const double e = x[n] - (s * std::sin(phase) + co * std::cos(phase) + dc);
        residual += e * e;
    }
    return {std::hypot(s, co), frequency, residual / static_cast<double>(x.size())};
}

// The frequency near guess whose sine leaves the least behind (golden-section search).
Fit fitSine(const std::vector<float>& x, double guess) {
    const double g = (std::sqrt(5.0) - 1) / 2;
    double lo = guess * 0.999, hi = guess * 1.001;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    Fit fa = fitAt(x, a), fb = fitAt(x, b);
    for (int i = 0; i < 60; ++i) {
        if (fa.noise < fb.noise) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - g * (hi - lo);
            fa = fitAt(x, a);
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + g * (hi - lo);
            fb = fitAt(x, b);
        }
    }
    return fa.noise < fb.noise ? fa : fb;
}

void report(const char* direction, int deviceRate, int frames, const std::vector<float>& signal, int rate,
            double guessHz) {
    const size_t skip = static_cast<size_t>(rate / 10);
    if (signal.size() < skip + static_cast<size_t>(rate)) {
        std::printf("%6d Hz  %5d  %-7s  too little came through (%zu samples)\n", deviceRate, frames,
                    direction, signal.size());
        return;
    }
    const std::vector<float> window(signal.begin() + static_cast<std::ptrdiff_t>(skip),
                                    signal.begin() +
                                        static_cast<std::ptrdiff_t>(skip + static_cast<size_t>(rate)));
    const Fit fit = fitSine(window, guessHz / rate);
    const double level = 20 * std::log10(fit.amplitude);
    const double snr = 10 * std::log10(fit.amplitude * fit.amplitude / 2 / fit.noise);
    std::printf("%6d Hz  %5d  %-7s  level %6.2f dBFS  tone %8.2f Hz  S/N %5.1f dB\n", deviceRate, frames,
                direction, level, fit.frequency * rate, snr);
}

void run(int deviceRate, int frames) {
    ToneClient client;
    ToolEngine engine(&client);
    engine.setResamplingEnabled(true);
    engine.setDeviceSampleRate(deviceRate);
    if (engine.engineSampleRate() != kEngineRate) {
        std::printf("%6d Hz: no conversion to %d Hz\n", deviceRate, kEngineRate);
        return;
    }
    std::vector<float> in(static_cast<size_t>(frames)), out(static_cast<size_t>(frames)), played;
    float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    const int64_t total = static_cast<int64_t>(deviceRate) * 13 / 10;
    int64_t deviceFrames = 0;
    for (int64_t at = 0; at + frames <= total; at += frames) {
        for (int i = 0; i < frames; ++i)
            in[static_cast<size_t>(i)] = static_cast<float>(
                kAmplitude * std::sin(2 * M_PI * kTone * static_cast<double>(at + i) / deviceRate));
        engine.process(inputs, outputs, 1, 1, frames);
        played.insert(played.end(), out.begin(), out.end());
        deviceFrames += frames;
    }
    // With the cubic interpolator each block keeps its own exact ratio: the tone moves by that much.
    const double engineFrames = static_cast<double>(client.played);
    const double stretch = static_cast<double>(deviceFrames) * kEngineRate / deviceRate / engineFrames;
    report("in", deviceRate, frames, client.received, kEngineRate, kTone * stretch);
    report("out", deviceRate, frames, played, deviceRate, kTone / stretch);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        int frames = 0;
        const char* end = argv[i] + std::strlen(argv[i]);
        const auto [stop, ec] = std::from_chars(argv[i], end, frames);
        if (ec != std::errc() || stop != end || frames < 1 || frames > 8192) {
            std::fprintf(stderr, "usage: rate-check [FRAMES...]   (device block sizes, 1 to 8192)\n");
            return 2;
        }
        sizes.push_back(frames);
    }
    std::printf("1 kHz sine at -6.02 dBFS, client at %d Hz\n", kEngineRate);
    std::printf("device    block  way      result\n");
    for (int deviceRate : {88200, 48000}) {
        std::vector<int> blocks = sizes;
        if (blocks.empty()) blocks = {deviceRate / 100, 441};
        for (int frames : blocks)
            run(deviceRate, frames);
    }
    return 0;
}
