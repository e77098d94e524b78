/*
 * Turns one frame's magnitudes and measured frequencies into phase decisions, passing results on
 * only through the caller's arrays. reassignBins comes first, because both the peak picking and
 * the mapping of bins to peaks read its output. pickPeaks then collects candidates and thins them
 * out, with one rule for the low bins and another above them. mapBinsToPeaks relies on the
 * ascending order of those peaks, and peakMultipliers in turn walks the bins by that mapping.
 */
#include "engine/dsp/VocoderPeaks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// The trailing parentheses zero the elements. A failed allocation gives false instead of an
// exception, and the array held before is released in that case too.
template <class T> bool allocateZeroed(std::unique_ptr<T[]>& array, int n) {
    array.reset(new (std::nothrow) T[static_cast<size_t>(n)]());
    return array != nullptr;
}

// Low candidates (below bin 64) in order; answers the index of the first candidate not examined.
int acceptLowCandidates(const float* magnitude, const int* candidates, int count, int* peaks,
                        int& peakCount) {
    // The maximum is taken over all 64 low bins, not just the candidates, so magnitude must hold
    // at least that many values.
    float loudest = 0.0f;
    for (int i = 0; i < kVocoderLowBins; ++i)
        loudest = std::max(loudest, magnitude[i]);
    int k = 0;
    for (; k < count && candidates[k] < kVocoderLowBins; ++k) {
        const int c = candidates[k];
        // A candidate is in a dip when the magnitudes two bins away exceed the direct neighbours
        // on both sides. Around c, the values 5 2 3 2 5 are refused although c is a local maximum.
        const bool inDip =
            c >= 2 && magnitude[c - 2] > magnitude[c - 1] && magnitude[c + 2] > magnitude[c + 1];
        const bool risingFromFirst = c == 1 && magnitude[1] < magnitude[2];
        if (inDip || risingFromFirst) continue;
        // The strict comparison means that silence, where both sides are 0, yields no peak.
        if (magnitude[c] > 0.05f * loudest) peaks[peakCount++] = c;
    }
    return k;
}

// Needs i >= 1, since it reads the candidate before. Equal magnitudes pass, and the last candidate
// is compared downwards only.
bool notBelowNeighbours(const float* magnitude, const int* candidates, int count, int i) {
    const float m = magnitude[candidates[i]];
    if (m < magnitude[candidates[i - 1]]) return false;
    return i == count - 1 || m >= magnitude[candidates[i + 1]];
}

} // namespace

bool VocoderFrameDecision::allocate(int bins) {
    peakCount = 0;
    return allocateZeroed(peaks, bins) && allocateZeroed(binPeak, bins) && allocateZeroed(multiplier, bins);
}

void VocoderFrameDecision::clear(int bins) {
    peakCount = 0;
    std::fill_n(peaks.get(), bins, 0);
    std::fill_n(binPeak.get(), bins, 0);
    std::fill_n(multiplier.get(), bins, 0.0f);
}

bool VocoderPeakWork::allocate(int bins) {
    return allocateZeroed(reassigned, bins) && allocateZeroed(candidates, bins);
}

void reassignBins(const float* frequency, int bins, int fftSize, int analysisHop, int* reassigned) {
    // Bin k advances by 2 pi k hop / fftSize per hop, and this factor inverts that. With size 4096
    // and hop 1024, an advance of 15.708 gives 10, and the added 0.5 makes the later cut round to
    // the nearest bin.
    const float toBins = static_cast<float>(fftSize / (2.0 * M_PI * analysisHop));
    for (int i = 0; i < bins; ++i) {
        const float rounded = frequency[i] * toBins + 0.5f;
        // A negative bin (or a frequency that is not a number) keeps its own place.
        if (!(rounded > -1.0f))
            reassigned[i] = i;
        else if (rounded >= static_cast<float>(bins))
            reassigned[i] = bins - 1;
        else
            reassigned[i] = static_cast<int>(rounded);
    }
}

int pickPeaks(const float* magnitude, const int* reassigned, int bins, int* candidates, int* peaks) {
    // A candidate keeps its own frequency while the energy of the bin below it moves up to it.
    int count = 0;
    // Starting at 1 lets bin 1 qualify on its own shift. If bins 4, 5 and 6 all point at 5, the
    // shifts are 1, 0, -1 and only 5 becomes a candidate.
    int previousShift = 1;
    for (int j = 1; j < bins; ++j) {
        const int shift = reassigned[j] - j;
        if (shift == 0 && previousShift > 0) candidates[count++] = j;
        previousShift = shift;
    }
    if (count == 0) return 0;

    int peakCount = 0;
    const int firstHigh = acceptLowCandidates(magnitude, candidates, count, peaks, peakCount);
    // Without an accepted low peak the low candidates get a second chance under the neighbour
    // rule, from the second one on. Either way i is at least 1, as notBelowNeighbours requires.
    int i = peakCount > 0 ? firstHigh : 1;
    if (i == 1 && i < count) {
        // The second candidate is dropped only on a rising slope: magnitudes 1, 2, 3 drop it,
        // while 3, 2, 4 keep it.
        const float m = magnitude[candidates[1]];
        const bool belowNext = count > 2 && m < magnitude[candidates[2]];
        if (!(belowNext && m >= magnitude[candidates[0]])) peaks[peakCount++] = candidates[1];
        ++i;
    }
    for (; i < count; ++i)
        if (notBelowNeighbours(magnitude, candidates, count, i)) peaks[peakCount++] = candidates[i];
    return peakCount;
}

void mapBinsToPeaks(const int* reassigned, int bins, const int* peaks, int peakCount, int* binPeak) {
    int start = 1;
    for (int j = 0; j < bins; ++j) {
        const int o = reassigned[j];
        // The pair moves up only while the upper peak is strictly nearer. With peaks 10 and 20,
        // target 15 stays with the first and 16 goes to the second.
        int pair = start;
        while (pair < peakCount && std::abs(o - peaks[pair]) < std::abs(o - peaks[pair - 1]))
            ++pair;
        binPeak[j] = pair - 1;
        // Reassigned bins need not ascend, so the next search starts a little lower and can reach
        // up to two peaks below the one just chosen.
        start = std::max(1, pair - 2);
    }
}

void peakMultipliers(const float* magnitude, const float* reference, int bins, const int* peaks,
                     int peakCount, const int* binPeak, float ratio, float* multiplier) {
    float loudest = 0.0f;
    for (int p = 0; p < peakCount; ++p) {
        multiplier[p] = ratio;
        loudest = std::max(loudest, magnitude[peaks[p]]);
    }
    // One walk over the bins for the whole frame: a weak peak's bins join the next tested peak.
    int k = 1;
    for (int p = 0; p < peakCount; ++p) {
        if (magnitude[peaks[p]] <= 0.005f * loudest) continue;
        double energy = 0.0, change = 0.0;
        // k is not reset between peaks, so each bin is counted at most once. Bin 0 is left out.
        for (; k < bins && binPeak[k] <= p; ++k) {
            // With reference 3, a magnitude of 7 gives a change of 16 against an energy of 9 and
            // resets the phase, while 5 gives 4 and does not. A fall to 0 only equals the energy,
            // so fading alone does not count as a transient.
            const double ref = reference[k];
            const double diff = magnitude[k] - ref;
            energy += ref * ref;
            change += diff * diff;
        }
        if (change > energy) multiplier[p] = 1.0f; // change / energy > 1; 0 / 0 is not
    }
}
