#include "VinylRecordSignal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t vinylCodeBits = 3312000;
constexpr int64_t vinylFirstCode = 33;
constexpr int32_t vinylWindowPair = 393; // words in two neighbouring coarse windows
constexpr int32_t vinylLastWindow = 507; // 2031 coarse codes, four to a window

// The 12-bit values without "1110" in their binary form, in ascending order: value of coarse index i.
std::vector<int32_t> vinylCoarseCodes() {
    std::vector<int32_t> codes;
    for (int32_t v = 0; v < 4096; ++v) {
        bool marker = false;
        for (int32_t s = 0; s + 4 <= 12; ++s)
            marker = marker || ((v >> s) & 15) == 14;
        if (!marker) codes.push_back(v);
    }
    return codes;
}

// Channel 1 only shows its lowest level where two 0 bits follow each other in a frame.
bool vinylFrameHasZeroPair(int32_t code) {
    const int32_t frame = 0xE000 | code;
    for (int32_t b = 0; b + 1 < 16; ++b)
        if (((frame >> b) & 3) == 0) return true;
    return false;
}

// Where the 1200 Hz carrier of a channel would have its response at a rate (1.0 nominal).
double vinylResponse(double rate) {
    const double f = 1200.0 * rate;
    const double f2 = f * f;
    const double b = f2 + 3500.0 * 3500.0;
    const double up = std::pow(10.0, -8.17) * (f2 + 9.0e6) * (f2 + 2500.0) * b * b * b;
    return std::sqrt(up / ((f2 + 1.0e14) * (f2 + 360000.0) * f2));
}

} // namespace

double VinylRecordSignal::pickupGain(double speed) {
    const double r = std::fabs(speed);
    return r < 1.0e-3 ? 0.0 : vinylResponse(1.0) / vinylResponse(r);
}

VinylRecordSignal::VinylRecordSignal(const Options& options, double startFrame,
                                     std::vector<VinylStretch> script, double maxSeconds)
    : options_(options), script_(std::move(script)), bits_(startFrame / kFramesPerBit),
      random_(options.seed) {
    peak_ = 32768.0 * std::pow(10.0, options.peakDbfs / 20.0);
    noise_ = options.noiseDbfs > -150.0 ? 32768.0 * std::pow(10.0, options.noiseDbfs / 20.0) : 0.0;

    // The fine code: a 22-stage register, s[n] = s[n-1] ^ s[n-22], from its seed; its words are 32 bits of
    // the sequence each, the first after ten steps.
    fineBits_.resize(static_cast<size_t>(vinylCodeBits + 64));
    uint32_t reg = 726244u;
    auto stepRegister = [&reg] { reg = (reg << 1) | (((reg >> 21) ^ reg) & 1u); };
    for (int i = 0; i < 10; ++i)
        stepRegister();
    for (size_t word = 0; 32 * word < fineBits_.size(); ++word) {
        if (word > 0)
            for (int i = 0; i < 32; ++i)
                stepRegister();
        for (size_t b = 0; b < 32 && 32 * word + b < fineBits_.size(); ++b)
            fineBits_[32 * word + b] = static_cast<uint8_t>((reg >> (31 - b)) & 1u);
    }

    // Frame f starts at code bit 16 f: at a word's start when f is even, in its middle when odd. The word
    // searched for it follows the marker: word (f + 1) / 2. Its coarse index names the window holding that
    // word (four indices to a window: bit 2 the window's parity, bit 1 with it the alignment, bit 0 free).
    const std::vector<int32_t> codes = vinylCoarseCodes();
    coarseOfFrame_.resize(static_cast<size_t>(vinylCodeBits / 16 + 1));
    for (size_t f = 0; f < coarseOfFrame_.size(); ++f) {
        const int32_t word = static_cast<int32_t>((f + 1) / 2);
        const int32_t window = std::min((2 * word + 1) / vinylWindowPair, vinylLastWindow);
        const int32_t aligned = f % 2 == 0 ? 1 : 0;
        int32_t c = 4 * window + 2 * ((window & 1) ^ 1 ^ aligned);
        if (!vinylFrameHasZeroPair(codes[static_cast<size_t>(c)]) &&
            c + 1 < static_cast<int32_t>(codes.size()) &&
            vinylFrameHasZeroPair(codes[static_cast<size_t>(c + 1)]))
            ++c;
        coarseOfFrame_[f] = static_cast<int16_t>(codes[static_cast<size_t>(c)]);
    }

    const size_t room = static_cast<size_t>(maxSeconds * 44100.0) + 1;
    place_.resize(room);
    speed_.resize(room);
    lifted_.resize(room);
    samples_.resize(2 * room);
    if (!script_.empty()) speedNow_ = script_.front().fromSpeed;
}

int32_t VinylRecordSignal::bit(int32_t c, int64_t n) const {
    const int64_t j = n - vinylFirstCode;
    if (j < 0 || j >= vinylCodeBits) return 0;
    if (c == 0) return fineBits_[static_cast<size_t>(j)];
    const int64_t inFrame = j % 16;
    if (inFrame < 4) return inFrame < 3 ? 1 : 0;
    return (coarseOfFrame_[static_cast<size_t>(j / 16)] >> (15 - inFrame)) & 1;
}

// A half-cycle of cosine around each extremum, its height set by the extremum's bit; heights change where
// the carrier crosses zero.
double VinylRecordSignal::carrier(int32_t c, double at) const {
    const double n = std::floor(at + 0.5);
    const double height = bit(c, static_cast<int64_t>(n)) ? 1.0 : 0.5;
    return height * std::cos(3.14159265358979323846 * at);
}

void VinylRecordSignal::fill(int16_t* frames, int32_t count) {
    int64_t made = made_.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i, ++made) {
        bool lifted = false;
        if (stretch_ < script_.size()) {
            const VinylStretch& s = script_[stretch_];
            const auto length = static_cast<int64_t>(s.seconds * 44100.0);
            if (inStretch_ >= length) {
                if (s.lifted && s.landAt >= 0.0) bits_ = s.landAt / kFramesPerBit;
                ++stretch_;
                inStretch_ = 0;
            }
        }
        if (stretch_ < script_.size()) {
            const VinylStretch& s = script_[stretch_];
            const double length = std::max(1.0, s.seconds * 44100.0);
            speedNow_ = s.fromSpeed + (s.toSpeed - s.fromSpeed) * (static_cast<double>(inStretch_) / length);
            lifted = s.lifted;
            ++inStretch_;
        }
        double left = 0.0;
        double right = 0.0;
        if (!lifted) {
            const double gain = peak_ * pickupGain(speedNow_);
            left = gain * carrier(0, bits_) + (noise_ > 0.0 ? noise_ * gauss_(random_) : 0.0);
            right = gain * carrier(1, bits_ + 0.5) + (noise_ > 0.0 ? noise_ * gauss_(random_) : 0.0);
        }
        const auto l = static_cast<int16_t>(std::lround(std::clamp(left, -32768.0, 32767.0)));
        const auto r = static_cast<int16_t>(std::lround(std::clamp(right, -32768.0, 32767.0)));
        frames[2 * i] = l;
        frames[2 * i + 1] = r;
        if (made < static_cast<int64_t>(place_.size())) {
            const auto k = static_cast<size_t>(made);
            place_[k] = bits_ * kFramesPerBit;
            speed_[k] = speedNow_;
            lifted_[k] = lifted ? 1 : 0;
            samples_[2 * k] = l;
            samples_[2 * k + 1] = r;
        }
        bits_ += speedNow_ / kFramesPerBit;
        wasLifted_ = lifted;
    }
    made_.store(made, std::memory_order_release);
}
