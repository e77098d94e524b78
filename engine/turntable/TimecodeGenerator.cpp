#include "engine/turntable/TimecodeGenerator.h"

#include "engine/turntable/TimecodeWeight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

TimecodeGenerator::TimecodeGenerator(const Settings& settings, double startPosition,
                                     std::vector<TimecodeMove> moves)
    : settings_(settings), code_(PositionCode::kTaps, PositionCode::kSeed, PositionCode::kBits),
      record_(code_), motion_(std::move(moves)), bits_(startPosition / kFramesPerBit),
      random_(settings.seed) {}

double TimecodeGenerator::levelOfDbfs(double dbfs) {
    return 32768.0 * std::pow(10.0, dbfs / 20.0);
}

double TimecodeGenerator::noiseBelow(double peak, double decibels) {
    return peak * std::pow(10.0, -decibels / 20.0);
}

double TimecodeGenerator::pickupGain(double speed) {
    const double weight = timecodeWeight(std::fabs(speed));
    return weight > 0.0 ? timecodeWeight(1.0) / weight : 0.0;
}

// Each half-cycle of the carrier is one lobe around its extremum, from zero crossing to zero crossing, with
// the height that the extremum's bit asks for: heights change where the signal crosses zero, as in a cut
// groove, and every extremum peaks at exactly its own height.
double TimecodeGenerator::channelValue(int32_t channel, double at) const {
    const double n = std::floor(at + 0.5);
    const auto index = static_cast<int64_t>(n);
    const double height = record_.bit(channel, index) ? 1.0 : settings_.lowRatio;
    const double sign = (index & 1) == 0 ? 1.0 : -1.0;
    return sign * height * std::cos(std::numbers::pi * (at - n));
}

double TimecodeGenerator::noiseSample() {
    return settings_.noise > 0.0 ? settings_.noise * gauss_(random_) : 0.0;
}

void TimecodeGenerator::generate(int16_t* frames, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const TimecodeMotion::Step step = motion_.next();
        if (step.drop) {
            // A skip of no time leaves from the place the needle has now.
            const double from = lifted_ ? liftedFrom_ : bits_;
            bits_ = (step.dropRelative ? from : 0.0) + step.dropPosition / kFramesPerBit;
        }
        if (step.lifted && (!lifted_ || step.drop)) liftedFrom_ = bits_;
        speed_ = step.speed;
        lifted_ = step.lifted;
        if (speed_ != gainSpeed_) {
            gain_ = settings_.level * pickupGain(speed_);
            gainSpeed_ = speed_;
        }
        double left = 0.0;
        double right = 0.0;
        if (!lifted_) {
            // Channel 1 leads channel 0 by a quarter of the carrier: half a bit.
            left = gain_ * channelValue(0, bits_);
            right = gain_ * channelValue(1, bits_ + 0.5);
        }
        if (settings_.phaseInverted) left = -left;
        if (settings_.swapped) std::swap(left, right);
        left += noiseSample();
        right += noiseSample();
        frames[2 * i] = static_cast<int16_t>(std::lround(std::clamp(left, -32768.0, 32767.0)));
        frames[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(right, -32768.0, 32767.0)));
        bits_ += speed_ / kFramesPerBit;
        ++generated_;
    }
}
