#include "engine/turntable/TimecodeJumpGuard.h"

#include <cmath>

namespace {

constexpr double kFramesPerBit = 18.375;

} // namespace

double TimecodeJumpGuard::expected(double travel) const {
    return place_ + (travel - placeTravel_) / kFramesPerBit;
}

bool TimecodeJumpGuard::accept(double place, double travel, int64_t bit) {
    bool agrees = known_ && std::fabs(place - expected(travel)) <= kNearBits;
    if (!agrees && pending_) {
        const double moved = candidate_ + (travel - candidateTravel_) / kFramesPerBit;
        if (std::fabs(place - moved) <= kNearBits) {
            // The same place again: only a read that saw bits the first one did not is a second opinion.
            if (bit - candidateBit_ < kConfirmBits) return false;
            agrees = true;
        }
    }
    if (!agrees) {
        pending_ = true;
        candidate_ = place;
        candidateTravel_ = travel;
        candidateBit_ = bit;
        return false;
    }
    known_ = true;
    place_ = place;
    placeTravel_ = travel;
    pending_ = false;
    return true;
}
