/*
 * Plays a generated record into a decoder in fixed blocks and pairs each decoded speed and
 * position with the needle's true place; longer runs just repeat the single step.
 */
#include "TimecodeRig.h"

TimecodeRig::TimecodeRig(const TimecodeGenerator::Settings& settings, double start,
                         std::vector<TimecodeMove> moves)
    : generator_(std::make_unique<TimecodeGenerator>(settings, start, std::move(moves))),
      decoder_(std::make_unique<TimecodeDecoder>()), block_(2 * kBlock), input_(2 * kBlock) {}

RigBlock TimecodeRig::step() {
    RigBlock result;
    // Read before generating, which moves the needle on past the block's first frame.
    result.truth = generator_->position();
    generator_->generate(block_.data(), kBlock);
    // The decoder overwrites the block with its filtered signal, so the input is copied first.
    input_ = block_;
    decoder_->process(block_.data(), kBlock, &result.position, &result.speed);
    result.state = decoder_->state();
    return result;
}

int64_t TimecodeRig::runUntil(int32_t state, double maxSeconds) {
    for (int64_t frames = 0; frames < static_cast<int64_t>(maxSeconds * 44100.0); frames += kBlock) {
        if (step().state == state) return frames + kBlock;
    }
    return -1;
}

std::vector<RigBlock> TimecodeRig::run(double seconds) {
    std::vector<RigBlock> blocks;
    // Rounds up to whole blocks: 0.1 s is 4410 frames, which takes 35 blocks or 4480 frames.
    for (int64_t frames = 0; frames < static_cast<int64_t>(seconds * 44100.0); frames += kBlock)
        blocks.push_back(step());
    return blocks;
}

TimecodeRig constantRig(double speed, double start, TimecodeGenerator::Settings settings) {
    return TimecodeRig(settings, start, {TimecodeMove::hold(1e6, speed)});
}
