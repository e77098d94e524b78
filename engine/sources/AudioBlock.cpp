/*
 * Keeps the sample storage of an audio block and copies, mixes, resamples and scales samples in
 * it. data, frames and external belong together, and release and detach reset them as one. Copying
 * and mixing clip the range to destination and source; resampling clips to the destination only
 * and reads silence behind the source. These operations move the range's indices forward, so a
 * caller can go on with the next block where the last one ended. A Resampler carries phase and
 * history from one call to the next in the same way.
 */
#include "engine/sources/AudioBlock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The part of count that fits into a block of frames from index on.
uint32_t fitting(uint32_t index, uint32_t count, uint32_t frames) {
    // The index is tested first, as frames - index would wrap otherwise. With 1024 frames, index
    // 1000 and count 200, 24 fit.
    return index >= frames ? 0 : std::min(count, frames - index);
}

// Reads past the end of the source give silence rather than foreign memory.
float sampleAt(const AudioBlock& source, uint64_t index) {
    return index < source.frames ? source.data[index] : 0.0f;
}

// An index beyond 32 bits stays at the maximum, where reads give silence; wrapped, it would start
// again inside the source.
uint32_t saturated(uint64_t value) {
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

} // namespace

// A block that already has this size keeps its samples, since resize then returns at once. The pan
// stays as it is.
bool AudioBlock::init(uint32_t frameCount, uint32_t rate) {
    weight = unityWeight;
    sampleRate = rate;
    return resize(frameCount);
}

bool AudioBlock::resize(uint32_t frameCount) {
    if (frameCount == frames) return true;
    float* grown = nullptr;
    if (frameCount > 0) {
        grown = new (std::nothrow) float[frameCount];
        if (grown == nullptr) {
            release();
            return false;
        }
        // Copying has to come before release, which gives up the old samples and sets frames to 0.
        uint32_t kept = std::min(frames, frameCount);
        if (kept > 0) std::memcpy(grown, data, kept * sizeof(float));
        std::fill(grown + kept, grown + frameCount, 0.0f);
    }
    release();
    data = grown;
    frames = frameCount;
    return true;
}

void AudioBlock::wrap(float* samples, uint32_t frameCount, uint32_t rate) {
    release();
    data = samples;
    frames = samples == nullptr ? 0 : frameCount;
    sampleRate = rate;
    weight = unityWeight;
    // Set after release, which clears the flag. It keeps a later release from deleting the foreign
    // buffer.
    external = true;
}

// Does not free anything; release deletes an own buffer before it calls this.
void AudioBlock::detach() {
    data = nullptr;
    frames = 0;
    external = false;
}

void AudioBlock::release() {
    if (!external) delete[] data;
    detach();
}

uint32_t AudioBlock::copyFrom(BlockRange& range, const AudioBlock& source) {
    uint32_t count = fitting(range.destinationIndex, range.count, frames);
    count = fitting(range.sourceIndex, count, source.frames);
    if (count > 0)
        std::memmove(data + range.destinationIndex, source.data + range.sourceIndex, count * sizeof(float));
    // The indices advance but range.count stays, so a caller that goes on has to subtract the
    // returned number itself.
    range.sourceIndex += count;
    range.destinationIndex += count;
    return count;
}

uint32_t AudioBlock::mixFrom(BlockRange& range, const AudioBlock& source) {
    return mixFrom(range, source, source.weight);
}

uint32_t AudioBlock::mixFrom(BlockRange& range, const AudioBlock& source, uint32_t sourceWeight) {
    uint32_t count = fitting(range.destinationIndex, range.count, frames);
    count = fitting(range.sourceIndex, count, source.frames);
    if (sourceWeight == 0 || count == 0) {
        // A silent source leaves the mix as it is.
    } else if (weight == 0) {
        // A destination of weight 0 counts as silent, so its old samples are replaced and not
        // averaged in.
        std::memmove(data + range.destinationIndex, source.data + range.sourceIndex, count * sizeof(float));
    } else {
        // With 0x10000 gathered from two sources and a third of 0x8000, a is 1/3 and b is 2/3, so
        // all three count equally. The sum is a double because two 32-bit weights could overflow.
        // This block's weight is not changed here.
        double total = double(sourceWeight) + double(weight);
        float a = static_cast<float>(sourceWeight / total);
        float b = static_cast<float>(weight / total);
        float* out = data + range.destinationIndex;
        const float* in = source.data + range.sourceIndex;
        for (uint32_t i = 0; i < count; ++i)
            out[i] = b * out[i] + a * in[i];
    }
    range.sourceIndex += count;
    range.destinationIndex += count;
    return count;
}

void AudioBlock::setResampleStep(Resampler& resampler, uint32_t sourceRate, float speed, bool reset) const {
    // 64 bits: sourceRate << 16 leaves 32 bits from 65536 Hz on.
    double step = 0.0;
    // The step is 16.16 fixed point, 65536 being one source sample for each sample written.
    // Reading 48000 Hz into 44100 Hz at speed 1 gives 71331, about 1.088.
    if (sampleRate > 0) step = double((uint64_t{sourceRate} << 16) / sampleRate) * double(speed);
    if (!(step > 0.0))
        resampler.step = 0; // also NaN
    else
        resampler.step = step >= double(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(step);
    // Without a reset, phase and history go on, so a change of speed does not break the waveform.
    if (reset) {
        resampler.phase = 0;
        for (float& sample : resampler.history)
            sample = 0.0f;
    }
}

void AudioBlock::applyGain(float gain) {
    if (gain == 1.0f || data == nullptr) return;
    // A gain between 0 and 1 cannot push a sample out of -1 .. 1, so this branch needs no clamp.
    if (gain < 1.0f) {
        for (uint32_t i = 0; i < frames; ++i)
            data[i] *= gain;
        return;
    }
    for (uint32_t i = 0; i < frames; ++i)
        data[i] = std::clamp(data[i] * gain, -1.0f, 1.0f);
}

namespace {

// Writes first and advances afterwards: a step of 0x18000 (1.5) from phase 0 reads source samples
// 0, 1, 3 and 4. The fraction left in the phase carries over to the next call.
void resampleNearest(float* out, uint32_t count, const AudioBlock& source, uint64_t& index, Resampler& r) {
    uint64_t phase = r.phase;
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = sampleAt(source, index);
        phase += r.step;
        index += phase >> 16;
        phase &= 0xFFFFu;
    }
    r.phase = static_cast<uint32_t>(phase);
}

// A stopped stream fades from its newest history value instead of clicking to silence.
void decay(float* out, uint32_t count, Resampler& r) {
    float* h = r.history;
    for (uint32_t i = 0; i < count; ++i) {
        float value = h[3] * 0.995f;
        out[i] = value;
        // The faded values move into the history, so the cubic resampler picks up from them when
        // the stream starts again.
        h[0] = h[1];
        h[1] = h[2];
        h[2] = h[3];
        h[3] = value;
    }
    // Ends the fade, which by multiplication alone would go on into ever smaller numbers.
    if (h[3] > -0.00001f && h[3] < 0.00001f) h[3] = 0.0f;
}

// Catmull-Rom cubic between s2 (t = 0) and s1 (t = 1); the source sample is read, then the index moves on.
void resampleCubic(float* out, uint32_t count, const AudioBlock& source, uint64_t& index, Resampler& r) {
    uint64_t phase = r.phase;
    float s0 = r.history[0], s1 = r.history[1], s2 = r.history[2], s3 = r.history[3];
    for (uint32_t i = 0; i < count; ++i) {
        // Advances before it writes, unlike resampleNearest, since the values come from the
        // history.
        phase += r.step;
        if (phase >= 0x60000) {
            // Fast winds skip whole groups of four; the interpolator only needs the last few.
            uint64_t groups = ((phase - 0x60000) >> 18) + 1;
            // Skipped samples still count as consumed. A step of 10 from phase 0 gives two groups:
            // the index moves by 8, and the loop below reads the other 2.
            index += groups * 4;
            phase -= groups * 0x40000;
        }
        while (phase >= 0x10000) {
            s0 = s1;
            s1 = s2;
            s2 = s3;
            s3 = sampleAt(source, index++);
            phase -= 0x10000;
        }
        // The phase is below 0x10000 here. Dividing by 65535 makes t exactly 1 at phase 0 and
        // exactly 0 at 0xFFFF.
        float t = 1.0f - float(phase) / 65535.0f;
        float c1 = 0.5f * (s1 - s3);
        float c3 = 0.5f * (s0 + 3.0f * (s2 - s1) - s3);
        out[i] = s2 + t * (c1 + t * ((s3 - s2) - c3 + c1 + c3 * t));
    }
    r.phase = static_cast<uint32_t>(phase);
    r.history[0] = s0;
    r.history[1] = s1;
    r.history[2] = s2;
    r.history[3] = s3;
}

} // namespace

// The resampler selects the method. Without interpolation a step of 0 repeats one source sample;
// with it the output fades out and the source index stays where it is.
uint32_t AudioBlock::resampleFrom(BlockRange& range, const AudioBlock& source, Resampler& resampler) {
    uint32_t count = fitting(range.destinationIndex, range.count, frames);
    float* out = data + range.destinationIndex;
    uint64_t index = range.sourceIndex;
    if (count == 0) {
        // Nothing to write, nothing consumed.
    } else if (!resampler.interpolate) {
        resampleNearest(out, count, source, index, resampler);
    } else if (resampler.step == 0) {
        decay(out, count, resampler);
    } else {
        resampleCubic(out, count, source, index, resampler);
    }
    range.sourceIndex = saturated(index);
    range.destinationIndex += count;
    return count;
}
