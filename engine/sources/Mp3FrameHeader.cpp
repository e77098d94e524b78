#include "engine/sources/Mp3FrameHeader.h"

namespace {

// kbit/s by [table][bitrate index]: MPEG-1 Layers I, II, III; MPEG-2 Layer I; MPEG-2 Layers II and III.
constexpr int16_t bitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

constexpr int32_t sampleRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};

// Milliseconds per frame of MPEG-1 by [layer - 1][sample-rate index].
constexpr float msPerFrameTable[3][3] = {
    {8.7075f, 8.0f, 12.0f}, {26.1224f, 24.0f, 36.0f}, {26.1224f, 24.0f, 36.0f}};

int bitRateTable(int32_t version, int32_t layer) {
    if (version == 1) return layer - 1;
    return layer == 1 ? 3 : 4;
}

// Mode combinations MPEG-1 Layer II does not allow: low rates in stereo, high rates in mono.
bool isForbiddenLayer2(int32_t bitrateIndex, int32_t channelMode) {
    bool mono = channelMode == 3;
    bool low = bitrateIndex == 1 || bitrateIndex == 2 || bitrateIndex == 3 || bitrateIndex == 5;
    return (low && !mono) || (bitrateIndex > 10 && mono);
}

void finish(uint32_t word, Mp3FrameHeader& header) {
    header.channelMode = int32_t((word >> 6) & 3);
    header.padding = int32_t((word >> 9) & 1);
    header.bodyLength = header.frameLength() - 4;
}

} // namespace

int32_t Mp3FrameHeader::bitRate() const {
    return bitRates[bitRateTable(version, layer)][bitrateIndex & 15] * 1000;
}

int32_t Mp3FrameHeader::sampleRate() const {
    return sampleRates[version & 1][sampleRateIndex % 3];
}

// Integer divisions as the standard has them. MPEG-2 halves only Layer III, whose frames hold 576 samples.
int32_t Mp3FrameHeader::frameLength() const {
    int32_t rate = sampleRate();
    if (layer == 1) return (12 * bitRate() / rate + padding) * 4;
    int32_t length = 144 * bitRate() / rate;
    if (version == 0 && layer == 3) length >>= 1;
    return length + padding;
}

int32_t Mp3FrameHeader::samplesPerFrame() const {
    if (layer == 1) return 384;
    return version == 0 && layer == 3 ? 576 : 1152;
}

int32_t Mp3FrameHeader::sideInfoLength() const {
    if (version == 1) return isMono() ? 17 : 32;
    return isMono() ? 9 : 17;
}

// The lower sampling frequencies double the duration of Layer I and II frames; Layer III frames halve their
// samples instead and keep the duration.
float Mp3FrameHeader::msPerFrame() const {
    float ms = msPerFrameTable[(layer - 1) % 3][sampleRateIndex % 3];
    return version == 0 && layer != 3 ? 2.0f * ms : ms;
}

bool parseFrameHeader(uint32_t word, Mp3FrameHeader& header) {
    if (word < 0xFFF00000u) return false;
    int32_t layerField = int32_t((word >> 17) & 3);
    int32_t bitrateIndex = int32_t((word >> 12) & 15);
    int32_t rateIndex = int32_t((word >> 10) & 3);
    int32_t version = int32_t((word >> 19) & 1);
    int32_t mode = int32_t((word >> 6) & 3);
    if (layerField == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    if (4 - layerField == 2 && version == 1 && isForbiddenLayer2(bitrateIndex, mode)) return false;
    header.layer = 4 - layerField;
    header.bitrateIndex = bitrateIndex;
    header.version = version;
    header.sampleRateIndex = rateIndex;
    finish(word, header);
    return true;
}

bool parseLockedFrameHeader(uint32_t word, const Mp3FrameHeader& locked, Mp3FrameHeader& header) {
    int32_t bitrateIndex = int32_t((word >> 12) & 15);
    if (bitrateIndex == 0 || bitrateIndex == 15) return false;
    header = locked;
    header.bitrateIndex = bitrateIndex;
    finish(word, header);
    return true;
}
