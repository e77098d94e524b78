#pragma once
// How a simulated turntable moves: a list of stretches of speed (ramps, scratches, needle lifts and skips)
// played one after the other, then the last speed held for ever. Built before use; advancing it allocates
// nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TimecodeMove {
    enum Kind { Ramp, Scratch, Lift };

    Kind kind = Ramp;
    double seconds = 0.0;
    // Ramp: the speed at the start; Scratch: the centre speed; Lift: the platter's speed.
    double fromSpeed = 1.0;
    // Ramp: the speed at the end.
    double toSpeed = 1.0;
    // Scratch: the swing of the speed and the strokes per second.
    double depth = 0.0;
    double hertz = 0.0;
    // Lift: where the needle lands when the lift ends, in frames of the record; counted from the place where
    // it left the record when relative (a skip).
    double dropPosition = 0.0;
    bool relative = false;

    static TimecodeMove ramp(double seconds, double from, double to);
    static TimecodeMove hold(double seconds, double speed) { return ramp(seconds, speed, speed); }
    static TimecodeMove scratch(double seconds, double centre, double depth, double hertz);
    static TimecodeMove lift(double seconds, double dropPosition, double speed);
    // The needle jumps by offset frames of the record (one revolution at 33 1/3 rpm is 79380), lifted for
    // the given time; a skip of no time jumps between two frames without a break in the signal.
    static TimecodeMove skip(double seconds, double offset, double speed);
};

class TimecodeMotion {
public:
    struct Step {
        double speed = 1.0;
        bool lifted = false;
        // Set on the frame where a lift ends: the needle lands at dropPosition (relative: that far from
        // where it left the record).
        bool drop = false;
        double dropPosition = 0.0;
        bool dropRelative = false;
    };

    explicit TimecodeMotion(std::vector<TimecodeMove> moves);

    // The next frame's motion.
    Step next();
    // Frames the whole list lasts.
    int64_t totalFrames() const;

private:
    static int64_t framesOf(const TimecodeMove& move);
    double endSpeed(const TimecodeMove& move) const;

    std::vector<TimecodeMove> moves_;
    size_t index_ = 0;
    int64_t frame_ = 0;
    double heldSpeed_ = 1.0;
};
