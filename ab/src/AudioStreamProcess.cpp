// The audio stream's device path: the busy, suspend and overload gates, the rate conversion with its holding
// buffers, clipping and the load meter. Runs on the device thread; allocates nothing.

#include "ab/src/AudioStream.h"

#include "ab/src/AudioClientBase.h"
#include "ab/src/CubicInterpolator.h"
#include "gp/src/Common/Stopwatch.h"
#include "gp/src/Common/Timing.h"

#include <algorithm>
#include <cstring>

namespace {

// The smallest multiple of step that is at least value.
int roundUpTo(int value, int step) {
    // With step 6, a value of 5 gives 6, 12 stays 12 and 13 gives 18.
    if (value <= 0) return 0;
    return (value + step - 1) / step * step;
}

void copyFrames(float* to, const float* from, int frames) {
    std::memcpy(to, from, static_cast<size_t>(frames) * sizeof(float));
}

void zeroFrames(float* to, int frames) {
    std::memset(to, 0, static_cast<size_t>(frames) * sizeof(float));
}

} // namespace

void AudioStream::silence(float* const* out, int outCount, int frames) {
    for (int c = 0; c < outCount; ++c)
        if (out[c]) zeroFrames(out[c], frames);
}

void AudioStream::process(float* const* in, float* const* out, int inCount, int outCount, int frames) {
    // The per-channel arrays have kMaxChannels entries, so no later loop may run past that count.
    inCount = std::clamp(inCount, 0, kMaxChannels);
    outCount = std::clamp(outCount, 0, kMaxChannels);
    if (frames <= 0) return;
    if (!running_.load(std::memory_order_acquire) || lockDepth_.load(std::memory_order_acquire) != 0) {
        silence(out, outCount, frames);
        return;
    }
    // A configuration call that got the section between the depth test and here: silence, never a wait.
    if (!lock_.tryEnter()) {
        silence(out, outCount, frames);
        return;
    }
    processLocked(in, out, inCount, outCount, frames);
    lock_.leave();
}

void AudioStream::processLocked(float* const* in, float* const* out, int inCount, int outCount, int frames) {
    // setClient needs the lock held here, so the pointer cannot change during the block and
    // deliver may load it again without a null test.
    AudioClientBase* const c = client_.load(std::memory_order_acquire);
    if (suspendCount_.load(std::memory_order_acquire) != 0 || !c) {
        silence(out, outCount, frames);
        return;
    }
    if (overloadProtection_.load(std::memory_order_relaxed)) {
        const float percent = static_cast<float>(overloadPercent_.load(std::memory_order_relaxed));
        const bool over = load_.load(std::memory_order_relaxed) >= percent;
        // Counts overloaded blocks in a row; a single one is let through, and one block below the
        // limit starts the count afresh.
        overloadCount_ = over ? overloadCount_ + 1 : 0;
        if (over && overloadCount_ > 1) {
            if (backoff_ <= 0) {
                // One second in device frames. If the client declines to be suspended, blocks stay
                // silent until this runs out: at 48000 with blocks of 480, 99 are silent and the
                // 100th is processed. If the load is still too high after that, the client is
                // asked again.
                backoff_ = deviceRate_.load(std::memory_order_relaxed);
                if (c->onOverload()) {
                    // The count was 0 above and changes only under the lock, so storing 1 loses no
                    // other suspension. One suspend(false) resumes the stream.
                    suspendCount_.store(1, std::memory_order_release);
                    load_.store(0.0f, std::memory_order_relaxed);
                    backoff_ = 0;
                    silence(out, outCount, frames);
                    return;
                }
                // Silent blocks are not measured, so the load stays at the limit through the
                // pause. The first block measured below the limit then brings the smoothed value
                // under it.
                load_.store(percent, std::memory_order_relaxed);
            }
            backoff_ -= frames;
            if (backoff_ > 0) {
                silence(out, outCount, frames);
                return;
            }
        }
    }

    Stopwatch watch;
    watch.start();
    if (engineRate_.load(std::memory_order_relaxed) == deviceRate_.load(std::memory_order_relaxed))
        deliver(in, out, inCount, outCount, frames);
    else if (!convertBlock(in, out, inCount, outCount, frames))
        silence(out, outCount, frames);
    // Clipped last, at the device rate, because rate conversion can overshoot samples that were
    // within range.
    if (clipping_.load(std::memory_order_relaxed))
        for (int ch = 0; ch < outCount; ++ch) {
            float* samples = out[ch];
            if (!samples) continue;
            for (int i = 0; i < frames; ++i)
                samples[i] = std::clamp(samples[i], -1.0f, 1.0f);
        }
    watch.stop();
    updateLoad(tickDifference(watch.startReading(), watch.stopReading()), frames);
}

void AudioStream::updateLoad(int32_t ticks, int frames) {
    // A reading of zero or less is no usable time and leaves the load as it was. Otherwise a load
    // of 40 followed by a block at 60 becomes 0.7 x 40 + 0.3 x 60 = 46.
    if (ticks <= 0) return;
    const float now = static_cast<float>(ticks) * loadScale_ / static_cast<float>(frames);
    load_.store(std::min(100.0f, 0.7f * load_.load(std::memory_order_relaxed) + 0.3f * now),
                std::memory_order_relaxed);
}

void AudioStream::deliver(float* const* in, float* const* out, int inCount, int outCount, int frames) {
    if (blockMode_)
        reblock(in, out, inCount, outCount, frames);
    else
        client_.load(std::memory_order_relaxed)->process(in, out, inCount, outCount, frames);
}

bool AudioStream::convertBlock(float* const* in, float* const* out, int inCount, int outCount, int frames) {
    if (bufferLength_ == 0 || frames > maxBlockFrames_) return false;
    int m, e;
    if (!rational_) {
        m = frames;
        // The whole block is converted at once, with a ratio bent to fit whole frames: 512 x
        // 0.91875 is cut to 470, and the ratio becomes 470 / 512. No frames are left to hold, so
        // the holding buffers go unused here.
        e = static_cast<int>(frames * nominalRatio_);
        if (e <= 0) return false;
        blockRatio_ = static_cast<double>(e) / frames;
        blockInverseRatio_ = static_cast<double>(frames) / e;
    } else {
        if (outputHeld_ >= frames) {
            // A block no longer than the frames held (tiny blocks at a ratio of large groups): it is played
            // from the holding buffers alone and its input only joins the held input.
            for (int c = 0; c < outCount; ++c)
                if (out[c]) copyFrames(out[c], outputHolding_[c] + outputHeldOffset_, frames);
            // At 3/4 with blocks of 5, the first converts 12 frames, plays 5 and holds 7; the
            // second plays 5 of those 7 without a client call, and its input waits for the third.
            outputHeldOffset_ += frames;
            outputHeld_ -= frames;
            convertInputs(in, inCount, frames, 0, 0);
            return true;
        }
        if (outputHeld_ == 0) {
            const uint32_t exact =
                static_cast<uint32_t>(frames) * static_cast<uint32_t>(up_) / static_cast<uint32_t>(down_);
            // Converting back shows whether the division lost a remainder. At 1/2, 480 gives 240
            // and 480 again, so the block converts as it is; 5 gives 2 and then 4, so 6 are
            // converted.
            const bool whole = exact * static_cast<uint32_t>(down_) / static_cast<uint32_t>(up_) ==
                               static_cast<uint32_t>(frames);
            m = whole ? frames : roundUpTo(frames, lcm_);
        } else {
            m = roundUpTo(frames - outputHeld_, lcm_);
        }
        e = up_ * m / down_;
        // The held frames are the oldest and play first. They must be copied out before
        // convertOutputs, which may write new frames over the same holding buffer.
        for (int c = 0; c < outCount; ++c)
            if (out[c]) copyFrames(out[c], outputHolding_[c] + outputHeldOffset_, outputHeld_);
    }
    convertInputs(in, inCount, frames, m, e);
    if (e > 0) deliver(engineInputs_, engineOutputs_, inCount, outCount, e);
    convertOutputs(out, outCount, frames, m, e);
    return true;
}

void AudioStream::convertInputs(float* const* in, int inCount, int frames, int m, int e) {
    if (!rational_) {
        for (int c = 0; c < inCount; ++c) {
            if (in[c])
                cubicInterpolate(in[c], engineInputs_[c], e, m, blockInverseRatio_, cubicInputState_[c]);
            else
                zeroFrames(engineInputs_[c], e);
        }
        return;
    }
    // Straight from the device buffers only when no input is held: held frames come first.
    if (m == frames && inputHeld_ == 0) {
        for (int c = 0; c < inCount; ++c) {
            if (in[c])
                inputConverter_.convert(c, in[c], engineInputs_[c], m);
            else
                zeroFrames(engineInputs_[c], e);
        }
        return;
    }
    for (int c = 0; c < inCount; ++c) {
        float* holding = inputHolding_[c];
        // The frames left from the last block move to the front, so that the new input follows
        // them without a gap. The two ranges may overlap, hence memmove.
        if (inputHeld_ > 0 && inputHeldOffset_ > 0)
            std::memmove(holding, holding + inputHeldOffset_,
                         static_cast<size_t>(inputHeld_) * sizeof(float));
        if (in[c])
            copyFrames(holding + inputHeld_, in[c], frames);
        else
            zeroFrames(holding + inputHeld_, frames);
        inputConverter_.convert(c, holding, engineInputs_[c], m);
    }
    // Set after the loop, since every channel works from the same old values. At 1/2 with 2 held
    // and a block of 5, 6 are converted: the offset becomes 6 and 1 frame stays held.
    inputHeldOffset_ = m;
    inputHeld_ += frames - m;
}

void AudioStream::convertOutputs(float* const* out, int outCount, int frames, int m, int e) {
    if (!rational_) {
        for (int c = 0; c < outCount; ++c)
            if (out[c])
                cubicInterpolate(engineOutputs_[c], out[c], frames, e, blockRatio_, cubicOutputState_[c]);
        return;
    }
    // When held and new frames fill the block exactly, the converter writes straight into the
    // device buffer and nothing is left to hold.
    const bool straight = m + outputHeld_ == frames;
    for (int c = 0; c < outCount; ++c) {
        if (!out[c]) continue;
        if (straight) {
            outputConverter_.convert(c, engineOutputs_[c], out[c] + outputHeld_, e);
        } else {
            outputConverter_.convert(c, engineOutputs_[c], outputHolding_[c], e);
            copyFrames(out[c] + outputHeld_, outputHolding_[c], frames - outputHeld_);
        }
    }
    // The offset needs the old held count, so it is set first. At 1/2 with nothing held, 6 frames
    // converted for a block of 5 leave 1 at offset 5; the next block of 5 converts 4 and leaves
    // none.
    outputHeldOffset_ = frames - outputHeld_;
    outputHeld_ = m - frames + outputHeld_;
}
