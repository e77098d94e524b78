// tc-decode in.wav: runs a timecode recording (16-bit stereo, 44100 Hz) through the decoder and prints, per
// 128-frame block, the decoder's state, speed and position.

#include "engine/turntable/TimecodeDecoder.h"
#include "tools/common/WavFile.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// A state value without a case here prints as "?", so an unexpected number cannot break the output
// columns.
const char* stateName(int32_t state) {
    switch (state) {
    case TimecodeDecoder::Stopped:
        return "stopped";
    case TimecodeDecoder::Calibrating:
        return "calibrating";
    case TimecodeDecoder::Verifying:
        return "verifying";
    case TimecodeDecoder::Tracking:
        return "tracking";
    case TimecodeDecoder::WaitingForSignal:
        return "waiting";
    default:
        return "?";
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tc-decode in.wav\n");
        return 2;
    }
    WavAudio audio;
    std::string error;
    if (!readWav(argv[1], audio, error)) {
        std::fprintf(stderr, "tc-decode: %s\n", error.c_str());
        return 1;
    }
    // The stride of two samples per frame and the division by 44100 below hold only for this
    // format.
    if (audio.channels != 2 || audio.sampleRate != 44100) {
        std::fprintf(stderr, "tc-decode: %s: need 16-bit stereo at 44100 Hz\n", argv[1]);
        return 1;
    }
    TimecodeDecoder decoder;
    std::printf("# block seconds state speed position(frames) quality wiring\n");
    const size_t frames = audio.frames();
    // A file of 300 frames gives blocks of 128, 128 and 44 frames; an empty one prints just the
    // two "#" lines.
    for (size_t first = 0, block = 0; first < frames; first += 128, ++block) {
        const auto count = static_cast<int32_t>(std::min<size_t>(128, frames - first));
        // Both are set afresh for each block, so that a value from the block before is never
        // printed as this one's.
        double position = -1.0;
        double speed = 0.0;
        // Samples are interleaved, so block 1 (frame 128) starts at sample 256. The same decoder
        // object takes all blocks in file order.
        decoder.process(audio.samples.data() + 2 * first, count, &position, &speed);
        // The seconds column is the start of the block: 128 / 44100 = 0.0029 for block 1.
        std::printf("%zu %.4f %s %.4f %.1f %.3f%s%s\n", block, static_cast<double>(first) / 44100.0,
                    stateName(decoder.state()), speed, position, static_cast<double>(decoder.quality()),
                    decoder.isPhaseFixed() ? " phase-fix" : "", decoder.isSwapped() ? " swap" : "");
    }
    std::printf("# reads %d errors %d\n", decoder.readsTotal(), decoder.errorsTotal());
    return 0;
}
