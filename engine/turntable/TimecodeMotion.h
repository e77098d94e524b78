#pragma once
// How a simulated turntable moves: a list of stretches of speed (ramps, scratches, needle lifts) played one
// after the other, then the last speed held for ever. Built before use; advancing it allocates nothing.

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
    // Lift: where the needle lands when the lift ends, in frames of the record.
    double dropPosition = 0.0;

    static TimecodeMove ramp(double seconds, double from, double to);
    static TimecodeMove hold(double seconds, double speed) { return ramp(seconds, speed, speed); }
    static TimecodeMove scratch(double seconds, double centre, double depth, double hertz);
    static TimecodeMove lift(double seconds, double dropPosition, double speed);
};

class TimecodeMotion {
public:
    struct Step {
        double speed = 1.0;
        bool lifted = false;
        // Set on the frame where a lift ends: the needle lands at dropPosition.
        bool drop = false;
        double dropPosition = 0.0;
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
