#pragma once
// The audio client that plays the preview deck on the pre-listen device: 44100 Hz only (other device rates
// are resampled by the audio layer), two outputs "Pre Listening Left" and "Pre Listening Right", fixed
// 128-frame blocks (multiples allowed), output clipped to -1 .. 1, overload protection at 99 %. It owns
// its AudioEngine. Made by the application's open, opened on the main window, closed and deleted by the
// shut-down; process runs on the device thread and renders through AppCore::processPreviewAudio.

#include "ab/src/AudioClient.h"

class AppCore;

class PrelistenOutput : public AudioClient {
public:
    static constexpr int blockFrames = 128;
    static constexpr int overloadPercent = 99;

    explicit PrelistenOutput(AppCore& owner);
    ~PrelistenOutput() override;

    void process(float* const* inputs, float* const* outputs, int inCount, int outCount, int frames) override;
    bool supportsSampleRate(float rate) override { return rate == 44100.0f; }
    void getInputChannelName(int, std::string&) override {}
    void getOutputChannelName(int channel, std::string& name) override;
    int inputChannelCount() override { return 0; }
    int outputChannelCount() override { return 2; }
    void sampleRateChanged(float) override {}

private:
    AppCore& owner_;
};
