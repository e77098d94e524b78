#pragma once
// Drives a PhaseVocoder the way a deck does: made and primed with a block of silence, reset when play
// starts, then per block setRatio (when the wanted ratio changed), setOutputFrames and process in place
// on exactly the frames it asked for. The source is one or two channels in memory; reads beyond its end
// are silence. Header-only: shared by the vocoder tests, its benchmark and the dsp-stretch tool.

#include "engine/dsp/FloatBuffer.h"
#include "engine/dsp/PhaseVocoder.h"

#include <cstdint>
#include <cstring>

class VocoderFeed {
public:
    // The source arrays must outlive the feed; right is ignored with one channel.
    VocoderFeed(const float* left, const float* right, int64_t frames, float ratio, DspRoad road,
                int channels = 2)
        : left_(left), right_(right), frames_(frames), channels_(channels) {
        if (createPhaseVocoder(&vocoder_, 128, channels, road) != DSP_OK) return;
        if (!work_[0].allocate(PhaseVocoder::kCapacity) || !work_[1].allocate(PhaseVocoder::kCapacity))
            return;
        float* work[2] = {work_[0].data(), work_[1].data()};
        vocoder_->setOutputFrames(128);
        vocoder_->process(work, 128, work);
        vocoder_->reset();
        ok_ = setRatio(ratio) && vocoder_->reset() == DSP_OK;
    }
    ~VocoderFeed() { destroyDspObject(vocoder_); }
    VocoderFeed(const VocoderFeed&) = delete;
    VocoderFeed& operator=(const VocoderFeed&) = delete;

    bool ok() const { return ok_; }

    // One block of frames output frames at the wanted ratio. False when the vocoder refused the ratio
    // or the block.
    bool renderBlock(float ratio, float* left, float* right, int frames = 128) {
        if (ratio != wanted_ && !setRatio(ratio)) return false;
        const int needed = vocoder_->setOutputFrames(frames);
        if (needed < 0 || needed > PhaseVocoder::kCapacity || frames > PhaseVocoder::kCapacity) return false;
        fetch(needed);
        float* work[2] = {work_[0].data(), work_[1].data()};
        if (vocoder_->process(work, needed, work) != 0) return false;
        std::memcpy(left, work[0], sizeof(float) * static_cast<size_t>(frames));
        if (channels_ == 2) std::memcpy(right, work[1], sizeof(float) * static_cast<size_t>(frames));
        return true;
    }

    // As a deck does on a seek: reset and continue at position.
    void restart(int64_t position) {
        vocoder_->reset();
        position_ = position;
    }

    PhaseVocoder* vocoder() { return vocoder_; }
    float ratioInForce() const { return inForce_; }
    int64_t playPosition() const { return position_; }

private:
    bool setRatio(float ratio) {
        float r = ratio;
        if (vocoder_->setRatio(&r) != DSP_OK) return false;
        wanted_ = ratio;
        inForce_ = r;
        return true;
    }

    void fetch(int frames) {
        for (int i = 0; i < frames; ++i) {
            const int64_t at = position_ + i;
            const bool inside = at >= 0 && at < frames_;
            work_[0].data()[i] = inside ? left_[at] : 0.0f;
            work_[1].data()[i] = inside && channels_ == 2 ? right_[at] : 0.0f;
        }
        position_ += frames;
    }

    const float* left_;
    const float* right_;
    int64_t frames_;
    int channels_;
    bool ok_ = false;
    PhaseVocoder* vocoder_ = nullptr;
    FloatBuffer work_[2];
    float wanted_ = 0.0f;
    float inForce_ = 1.0f;
    int64_t position_ = 0;
};
