/*
 * Checks the arithmetic of SampleConverter, its channel layouts and the set of format pairs it
 * handles. A converter is built from a source and a target description, each giving channel count,
 * interleaving, float or integer, and bit width; convert then takes arrays of channel pointers, a
 * frame offset for each side and a frame count. Interleaved data uses the first pointer alone,
 * separate channels one pointer each. Integers become floats by division by a power of two, but
 * floats are scaled to slightly less than that, so 1.0 becomes 32767, which reads back as about
 * 0.99997.
 */
#include "ab/src/SampleConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Packs the low 24 bits of each value with the lowest byte first, so 0x563412 is stored as 12 34
// 56. Bits above the 24th are dropped.
std::vector<uint8_t> int24Bytes(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v >> 16));
    }
    return bytes;
}

// One mono value through a mono-to-mono converter.
template <class From, class To>
To convertOne(From value, bool fromFloat, int fromBits, bool toFloat, int toBits, To initial = To{}) {
    // From and To must have the sizes that the bit counts state, since the converter sees only
    // untyped pointers. With a combination it does not handle, the initial value comes back
    // unchanged.
    SampleConverter converter(1, false, fromFloat, fromBits, 1, false, toFloat, toBits);
    To result = initial;
    const void* source[] = {&value};
    void* target[] = {&result};
    converter.convert(source, 0, target, 0, 1);
    return result;
}

} // namespace

TEST(SampleConverter, ValueRules) {
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. The negative limit maps to exactly -1.0, while the largest positive
    // sample, 32767 / 32768, stays just below 1.0.
    EXPECT_EQ((convertOne<int16_t, float>(int16_t(-32768), false, 16, true, 32)), -1.0f);
    EXPECT_FLOAT_EQ((convertOne<int16_t, float>(int16_t(0x7FFF), false, 16, true, 32)), 0.999969482f);
    EXPECT_EQ((convertOne<int8_t, float>(int8_t(-128), false, 8, true, 32)), -1.0f);
    EXPECT_EQ((convertOne<int8_t, float>(int8_t(64), false, 8, true, 32)), 0.5f);
    EXPECT_EQ((convertOne<int8_t, int16_t>(int8_t(-128), false, 8, false, 16)), -32768);
    // Widening multiplies by 256, so the low byte is zero and 127 would become 32512, not full
    // scale.
    EXPECT_EQ((convertOne<int8_t, int16_t>(int8_t(1), false, 8, false, 16)), 256);
    EXPECT_EQ((convertOne<int32_t, float>(std::numeric_limits<int32_t>::min(), false, 32, true, 32)), -1.0f);
    EXPECT_EQ((convertOne<int32_t, float>(0x40000000, false, 32, true, 32)), 0.5f);
    // Integer 32-bit targets of 16-bit samples get integers, not float bits.
    EXPECT_EQ((convertOne<int16_t, int32_t>(int16_t(0x4000), false, 16, false, 32)), 0x40000000);
    EXPECT_EQ((convertOne<int16_t, float>(int16_t(0x4000), false, 16, true, 32)), 0.5f);

    struct FloatCase {
        float in;
        int32_t int16, int32;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 16-bit results are the input times 32767 with the fraction dropped: 0.5 gives 16383.5 and so
    // 16383. For 32 bits, 1.0 gives 0x7FFFFF00, which is 255 below the largest integer, and 0.5
    // gives exactly half of it. The scale is symmetric, so the most negative integers appear only
    // through saturation.
    const FloatCase floats[] = {
        {1.0f, 32767, 2147483392},
        {-1.0f, -32767, -2147483392},
        {0.99999f, 32766, 2147461888},
        {0.5f, 16383, 1073741696},
        {0.0f, 0, 0},
        // Outside -1..1 the integers saturate instead of wrapping; NaN gives 0.
        {1.5f, 32767, std::numeric_limits<int32_t>::max()},
        {-3.0f, -32768, std::numeric_limits<int32_t>::min()},
        {nan, 0, 0},
    };
    for (const FloatCase& c : floats) {
        EXPECT_EQ((convertOne<float, int16_t>(c.in, true, 32, false, 16)), c.int16) << c.in;
        EXPECT_EQ((convertOne<float, int32_t>(c.in, true, 32, false, 32)), c.int32) << c.in;
    }
}

TEST(SampleConverter, Int24PackedInThreeBytes) {
    // float 1.0 becomes 0x7FFFFF00, whose upper three bytes are FF FF 7F.
    SampleConverter toInt24(1, false, true, 32, 1, false, false, 24);
    const float ones[] = {1.0f, -1.0f, 2.0f};
    std::vector<uint8_t> packed(9, 0xAA);
    const void* source[] = {ones};
    void* target[] = {packed.data()};
    toInt24.convert(source, 0, target, 0, 3);
    // -1.0 is 0x80000100 in 32 bits, whose upper three bytes are 01 00 80 with the lowest first.
    // 2.0 saturates at 0x7FFFFFFF and, once its low byte is dropped, equals the result for 1.0.
    EXPECT_EQ(packed, (std::vector<uint8_t>{0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0x7F}));

    // 00 00 80 is the most negative value: -1.0.
    std::vector<uint8_t> bytes = int24Bytes({0x800000, 0x400000, 0x563412});
    SampleConverter toFloat(1, false, false, 24, 1, false, true, 32);
    float floats[3] = {};
    const void* from[] = {bytes.data()};
    void* to[] = {floats};
    toFloat.convert(from, 0, to, 0, 3);
    EXPECT_EQ(floats[0], -1.0f);
    // 0x400000 is half of 0x800000, the magnitude that stands for 1.0.
    EXPECT_EQ(floats[1], 0.5f);

    // To 16 bits: the upper two of the three bytes.
    SampleConverter toInt16(1, false, false, 24, 1, false, false, 16);
    int16_t shorts[3] = {};
    void* toShorts[] = {shorts};
    toInt16.convert(from, 0, toShorts, 0, 3);
    // 0x563412 loses its lowest byte, 12, without rounding.
    EXPECT_EQ(shorts[2], 0x5634);

    // Unchanged between equal layouts.
    SampleConverter same(1, false, false, 24, 1, false, false, 24);
    std::vector<uint8_t> copy(9, 0);
    void* toCopy[] = {copy.data()};
    same.convert(from, 0, toCopy, 0, 3);
    EXPECT_EQ(copy, bytes);
}

TEST(SampleConverter, Layouts) {
    // Stereo to mono: integer targets halve the sum toward zero, float targets take half the sum.
    const int16_t pairs[] = {3, 4, -3, -4, 16384, -8192};
    int16_t mono[3] = {};
    const void* interleaved[] = {pairs};
    void* monoTarget[] = {mono};
    SampleConverter(2, true, false, 16, 1, false, false, 16).convert(interleaved, 0, monoTarget, 0, 3);
    // 3 + 4 halves to 3.5 and becomes 3; -3.5 becomes -3, where an arithmetic shift would give -4.
    // The third pair is (16384 - 8192) / 2 = 4096.
    EXPECT_EQ(mono[0], 3);
    EXPECT_EQ(mono[1], -3);
    EXPECT_EQ(mono[2], 4096);

    float monoFloat[3] = {};
    void* monoFloatTarget[] = {monoFloat};
    SampleConverter(2, true, false, 16, 1, false, true, 32).convert(interleaved, 0, monoFloatTarget, 0, 3);
    EXPECT_EQ(monoFloat[2], 0.125f); // 0.5 x (0.5 - 0.25)

    const float left[] = {0.5f, -1.0f}, right[] = {0.25f, 1.0f};
    // Two pointers, one per channel, in contrast to the single pointer of the interleaved source
    // above.
    const void* separate[] = {left, right};
    float averaged[2] = {};
    void* averagedTarget[] = {averaged};
    SampleConverter(2, false, true, 32, 1, false, true, 32).convert(separate, 0, averagedTarget, 0, 2);
    EXPECT_EQ(averaged[0], 0.375f);
    // Opposite full-scale samples cancel out.
    EXPECT_EQ(averaged[1], 0.0f);

    // Separate to interleaved and back, channel by channel.
    float woven[4] = {};
    void* wovenTarget[] = {woven};
    SampleConverter(2, false, true, 32, 2, true, true, 32).convert(separate, 0, wovenTarget, 0, 2);
    // Frame by frame, left before right.
    EXPECT_EQ(std::vector<float>(woven, woven + 4), (std::vector<float>{0.5f, 0.25f, -1.0f, 1.0f}));
    float l[2] = {}, r[2] = {};
    const void* wovenSource[] = {woven};
    void* apart[] = {l, r};
    SampleConverter(2, true, true, 32, 2, false, true, 32).convert(wovenSource, 0, apart, 0, 2);
    // The second frame is checked because it comes out wrong if the stride over the interleaved
    // samples is not two.
    EXPECT_EQ(l[1], -1.0f);
    EXPECT_EQ(r[1], 1.0f);

    // Mono to stereo: both channels get the sample; offsets count frames.
    const int16_t samples[] = {0, 0, 16384, -16384};
    float out[6] = {9, 9, 9, 9, 9, 9};
    const void* monoSource[] = {samples};
    void* stereoTarget[] = {out};
    SampleConverter(1, false, false, 16, 2, true, true, 32).convert(monoSource, 2, stereoTarget, 1, 2);
    // The source offset of 2 skips the two zeros. The target offset of 1 skips a whole stereo
    // frame, which is two floats, so the first two nines must survive.
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{9, 9, 0.5f, 0.5f, -0.5f, -0.5f}));
}

// Only the listed combinations convert; every other one leaves the target alone.
TEST(SampleConverter, CombinationsWithoutAKernelDoNothing) {
    struct Case {
        int sourceChannels;
        bool sourceInterleaved, sourceFloat;
        int sourceBits;
        int targetChannels;
        bool targetInterleaved, targetFloat;
        int targetBits;
        bool converts;
    };
    // Rows with the same formats but different layouts are deliberate: support depends on the
    // whole combination, not on the widths alone. For example, int24 to float works into separate
    // channels but not into interleaved ones.
    const Case cases[] = {
        {1, false, true, 32, 1, false, false, 8, false}, // an 8-bit target
        {2, true, false, 16, 2, true, false, 8, false},
        {1, false, false, 20, 1, false, true, 32, false}, // no such width
        {2, true, false, 24, 2, true, true, 32, false},   // int24 to interleaved float
        {2, true, false, 24, 2, false, true, 32, true},   // ... to separate float
        {2, true, false, 24, 1, false, true, 32, true},
        {1, false, false, 24, 2, false, false, 24, false}, // int24 to int24 across layouts
        {2, false, false, 24, 2, false, false, 24, true},
        {2, false, false, 32, 2, false, true, 32, false}, // int32 only mono to mono
        {1, false, true, 32, 2, true, false, 24, false},  // float to int24: not to interleaved
        {1, false, true, 32, 2, false, false, 24, true},
        {2, false, true, 32, 1, false, false, 24, true},
        {2, true, true, 32, 1, false, false, 24, false},
        {2, false, true, 32, 2, false, false, 32, false}, // float to int32 only mono to mono
        {2, true, true, 32, 2, false, false, 16, true},
        {2, false, false, 8, 2, true, true, 32, true},
        {4, true, false, 16, 1, false, false, 16, true}, // any count but 1 is stereo
    };
    for (const Case& c : cases) {
        SampleConverter converter(c.sourceChannels, c.sourceInterleaved, c.sourceFloat, c.sourceBits,
                                  c.targetChannels, c.targetInterleaved, c.targetFloat, c.targetBits);
        // What converts() announces is compared with the table here, and what convert() really
        // does to the memory is compared with it below.
        EXPECT_EQ(converter.converts(), c.converts)
            << c.sourceBits << "->" << c.targetBits << " " << c.sourceChannels << "/" << c.targetChannels;
        // 64 bytes leave ample room: four stereo frames of 32-bit samples take 32. Source and
        // target fills differ, so even a plain copy shows up as a change.
        std::vector<uint8_t> a(64, 0x11), b(64, 0x11), x(64, 0x22), y(64, 0x22);
        // Both pointers are supplied in every case, although mono and interleaved layouts need
        // only the first.
        const void* source[] = {a.data(), b.data()};
        void* target[] = {x.data(), y.data()};
        converter.convert(source, 0, target, 0, 4);
        // The target counts as untouched only if both buffers kept their fill, because a
        // conversion to separate channels writes to each of them.
        EXPECT_EQ(x == std::vector<uint8_t>(64, 0x22) && y == std::vector<uint8_t>(64, 0x22), !c.converts)
            << c.sourceBits << "->" << c.targetBits << " " << c.sourceChannels << "/" << c.targetChannels;
    }
}
