#pragma once
// A turntable playing our timecode record into a decoder, block by block, for the tests.

#include "engine/turntable/TimecodeDecoder.h"
#include "engine/turntable/TimecodeGenerator.h"

#include <cstdint>
#include <memory>
#include <vector>

struct RigBlock {
    double truth = 0.0; // the needle's place at the block's first frame
    double position = -1.0;
    double speed = 0.0;
    int32_t state = 0;
};

class TimecodeRig {
public:
    static constexpr int32_t kBlock = 128;
    static constexpr double kBit = 18.375;

    TimecodeRig(const TimecodeGenerator::Settings& settings, double start, std::vector<TimecodeMove> moves);

    RigBlock step();
    // Steps until the decoder reaches the state; the frames it took, or -1 after maxSeconds.
    int64_t runUntil(int32_t state, double maxSeconds);
    // Steps for a while and returns every block.
    std::vector<RigBlock> run(double seconds);

    TimecodeGenerator& generator() { return *generator_; }
    TimecodeDecoder& decoder() { return *decoder_; }
    const std::vector<int16_t>& lastInput() const { return input_; }
    const std::vector<int16_t>& lastOutput() const { return block_; }

private:
    std::unique_ptr<TimecodeGenerator> generator_;
    std::unique_ptr<TimecodeDecoder> decoder_;
    std::vector<int16_t> block_;
    std::vector<int16_t> input_;
};

// One record played at a constant speed from a position well inside the code.
TimecodeRig constantRig(double speed, double start = 2.0e7, TimecodeGenerator::Settings settings = {});
