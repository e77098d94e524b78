/*
 * Configures the audio client once in its constructor, then hands each block to the owner's
 * processPreviewAudio.
 */
#include "app/PrelistenOutput.h"

#include "app/AppCore.h"

PrelistenOutput::PrelistenOutput(AppCore& owner) : owner_(owner) {
    setResamplingEnabled(true);
    setBlockMode(true, blockFrames, true);
    setClipping(true);
    setOverloadProtection(true, overloadPercent);
}

// The device thread may call process until the device stops: closing first keeps it off the owner.
PrelistenOutput::~PrelistenOutput() {
    close();
}

void PrelistenOutput::process(float* const* inputs, float* const* outputs, int inCount, int outCount,
                              int frames) {
    // Negative counts must stop here: cast to unsigned, -1 would become a huge count. The outputs
    // are then left untouched.
    if (frames <= 0 || inCount < 0 || outCount < 0) return;
    owner_.processPreviewAudio(inputs, outputs, static_cast<unsigned>(inCount),
                               static_cast<unsigned>(outCount), static_cast<unsigned>(frames));
}

void PrelistenOutput::getOutputChannelName(int channel, std::string& name) {
    // For a channel other than 0 or 1 the caller's name stays unchanged.
    if (channel == 0)
        name = "Pre Listening Left";
    else if (channel == 1)
        name = "Pre Listening Right";
}
