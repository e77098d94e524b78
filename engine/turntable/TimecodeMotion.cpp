/*
 * Turns a list of moves into a speed, a lifted flag and a landing for each frame at 44100 Hz. The
 * static builders only fill in a move; next() walks the list with an index and a frame counter, so
 * it must be called once per frame. A finished move leaves its end speed behind, which is held
 * once the list runs out; an empty list holds 1.0.
 */
#include "engine/turntable/TimecodeMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFrameRate = 44100.0;

} // namespace

TimecodeMove TimecodeMove::ramp(double seconds, double from, double to) {
    TimecodeMove move;
    move.kind = Ramp;
    move.seconds = seconds;
    move.fromSpeed = from;
    move.toSpeed = to;
    return move;
}

TimecodeMove TimecodeMove::scratch(double seconds, double centre, double depth, double hertz) {
    TimecodeMove move;
    move.kind = Scratch;
    move.seconds = seconds;
    move.fromSpeed = centre;
    move.depth = depth;
    move.hertz = hertz;
    return move;
}

TimecodeMove TimecodeMove::lift(double seconds, double dropPosition, double speed) {
    TimecodeMove move;
    move.kind = Lift;
    move.seconds = seconds;
    move.fromSpeed = speed;
    move.dropPosition = dropPosition;
    return move;
}

TimecodeMove TimecodeMove::skip(double seconds, double offset, double speed) {
    TimecodeMove move = lift(seconds, offset, speed);
    move.relative = true;
    return move;
}

TimecodeMotion::TimecodeMotion(std::vector<TimecodeMove> moves) : moves_(std::move(moves)) {}

int64_t TimecodeMotion::framesOf(const TimecodeMove& move) {
    // Written as a negated test so that NaN counts as no length too; the cap below keeps the
    // rounded product well inside int64_t.
    if (!(move.seconds > 0.0)) return 0;
    return static_cast<int64_t>(std::llround(std::min(move.seconds, 1e7) * kFrameRate));
}

double TimecodeMotion::endSpeed(const TimecodeMove& move) const {
    switch (move.kind) {
    case TimecodeMove::Ramp:
        return move.toSpeed;
    case TimecodeMove::Scratch:
        // Uses the unrounded length: 0.25 s at 1 Hz ends at the peak, fromSpeed + depth.
        return move.fromSpeed + move.depth * std::sin(2.0 * std::numbers::pi * move.hertz * move.seconds);
    case TimecodeMove::Lift:
        return move.fromSpeed;
    }
    return heldSpeed_;
}

int64_t TimecodeMotion::totalFrames() const {
    int64_t total = 0;
    for (const TimecodeMove& move : moves_)
        total += framesOf(move);
    return total;
}

TimecodeMotion::Step TimecodeMotion::next() {
    Step step;
    // A finished lift lands the needle; moves of no length are passed over.
    while (index_ < moves_.size() && frame_ >= framesOf(moves_[index_])) {
        const TimecodeMove& done = moves_[index_];
        // Moves of no length get here too, so a ramp of 0 s still sets the held speed.
        heldSpeed_ = endSpeed(done);
        if (done.kind == TimecodeMove::Lift) {
            step.drop = true;
            step.dropPosition = done.dropPosition;
            step.dropRelative = done.relative;
        }
        ++index_;
        frame_ = 0;
    }
    // A lift that ends the list still reports its drop, in this step.
    if (index_ >= moves_.size()) {
        step.speed = heldSpeed_;
        return step;
    }
    const TimecodeMove& move = moves_[index_];
    const double length = static_cast<double>(framesOf(move));
    const double at = static_cast<double>(frame_++);
    switch (move.kind) {
    case TimecodeMove::Ramp:
        // The length is at least 1 here, as the loop passed over empty moves. A ramp from 0 to 1
        // over 4 frames gives 0, 0.25, 0.5, 0.75; toSpeed itself comes only from the held speed.
        step.speed = move.fromSpeed + (move.toSpeed - move.fromSpeed) * at / length;
        break;
    case TimecodeMove::Scratch:
        step.speed =
            move.fromSpeed + move.depth * std::sin(2.0 * std::numbers::pi * move.hertz * at / kFrameRate);
        break;
    case TimecodeMove::Lift:
        step.speed = move.fromSpeed;
        step.lifted = true;
        break;
    }
    return step;
}
