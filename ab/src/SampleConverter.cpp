// The sample converter's kernels: one template over source format, target format and the two layouts, and
// the table of the combinations that have one.

#include "ab/src/SampleConverter.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Each format reads its samples as a natural value (integers as int32, int24 in the upper three bytes of an
// int32 whose low byte is 0, float as float) and writes one back.
struct Int8 {
    using Value = int32_t;
    static constexpr size_t bytes = 1;
    // Brings -128 to exactly -1.0 and 127 to about 0.992. There is no store because 8-bit is a
    // source format here, never a target.
    static constexpr float scale = 1.0f / 128.0f;
    static Value load(const uint8_t* p) { return static_cast<int8_t>(p[0]); }
};

struct Int16 {
    using Value = int32_t;
    static constexpr size_t bytes = 2;
    static constexpr float scale = 1.0f / 32768.0f;
    static Value load(const uint8_t* p) {
        int16_t v;
        // Copied bytewise because a sample's address need not be aligned for its type.
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void store(uint8_t* p, int32_t v) {
        // The narrowing loses nothing: toInt16 saturates, an 8-bit sample times 256 stays within
        // -32768 to 32512, and a 24-bit sample arrives already shifted down.
        const int16_t s = static_cast<int16_t>(v);
        std::memcpy(p, &s, sizeof s);
    }
};

struct Int24 {
    using Value = int32_t;
    static constexpr size_t bytes = 3;
    static constexpr float scale = 4.656612873e-10f; // 2^-31
    static Value load(const uint8_t* p) {
        // The lowest byte comes first in memory. Bytes 00 00 80 become 0x80000000, the most
        // negative int32, so the sign needs no separate extension and the scale is the same as for
        // 32-bit samples.
        const uint32_t u = (static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                           (static_cast<uint32_t>(p[2]) << 24);
        return static_cast<int32_t>(u);
    }
    static void store(uint8_t* p, int32_t v) {
        // The low 8 bits are dropped without rounding, so a value of 255 is stored as 0 and 256 as
        // 1.
        const uint32_t u = static_cast<uint32_t>(v);
        p[0] = static_cast<uint8_t>(u >> 8);
        p[1] = static_cast<uint8_t>(u >> 16);
        p[2] = static_cast<uint8_t>(u >> 24);
    }
};

struct Int32 {
    using Value = int32_t;
    static constexpr size_t bytes = 4;
    static constexpr float scale = 4.656612873e-10f; // 2^-31
    static Value load(const uint8_t* p) {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void store(uint8_t* p, int32_t v) { std::memcpy(p, &v, sizeof v); }
};

struct Float32 {
    using Value = float;
    // No scale is defined, since convert and mix use one for integer sources alone.
    static constexpr size_t bytes = 4;
    static Value load(const uint8_t* p) {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void store(uint8_t* p, float v) { std::memcpy(p, &v, sizeof v); }
};

// trunc(x x factor) held inside the target: out-of-range floats saturate, NaN gives 0.
int32_t toInt16(float x) {
    // Full scale is symmetric: 1.0 gives 32767 and -1.0 gives -32767, while 0.5 gives 16383.5 and
    // is cut to 16383. -32768 is reached by inputs slightly below -1.0.
    const float v = x * 32767.0f;
    // NaN is the one value unequal to itself. It would pass both range tests below as false and
    // reach a cast whose result is undefined.
    if (v != v) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<int32_t>(v);
}

int32_t toInt32(float x) {
    // The factor is 2^31 - 256, which a float holds exactly, so 1.0 becomes 2147483392 and still
    // fits an int32.
    const float v = x * 2147483392.0f;
    if (v != v) return 0;
    // Compared with 2^31 because a float cannot hold INT32_MAX. The next float below is
    // 2147483520, so whatever passes both tests can be cast.
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The value rules: source value to target value.
template <class S, class D> typename D::Value convert(typename S::Value x) {
    // The branches are resolved at compile time, so the per-sample loop carries no format tests.
    if constexpr (std::is_same_v<D, Float32>) {
        if constexpr (std::is_same_v<S, Float32>)
            return x;
        else
            return static_cast<float>(x) * S::scale;
    } else if constexpr (std::is_same_v<S, Float32>) {
        if constexpr (std::is_same_v<D, Int16>)
            return toInt16(x);
        else
            return toInt32(x); // int24 keeps the upper three bytes
    } else if constexpr (std::is_same_v<D, Int16>) {
        // Widening 8-bit samples maps -128 to -32768. Narrowing 24-bit ones shifts the sign along,
        // so the smallest negative sample, loaded as -256, becomes -1 rather than 0.
        if constexpr (std::is_same_v<S, Int8>)
            return x * 256;
        else if constexpr (std::is_same_v<S, Int24>)
            return x >> 16; // the upper two of the three bytes
        else
            return x;
    } else if constexpr (std::is_same_v<D, Int32> && std::is_same_v<S, Int16>) {
        // A product fits even at the extreme: -32768 x 65536 is exactly INT32_MIN.
        return x * 65536;
    } else {
        return x; // int24 to int24
    }
}

// Stereo to mono: float targets get half the sum (for integer sources the scale and the half applied
// together), integer targets the sum of the converted values halved toward zero.
template <class S, class D> typename D::Value mix(typename S::Value left, typename S::Value right) {
    // Integer sources are summed in 64 bits, because two 24-bit samples at full negative scale add
    // up to -2^32, beyond int32. Halving the 2^-31 scale then brings that sum to -1.0.
    if constexpr (std::is_same_v<D, Float32>) {
        if constexpr (std::is_same_v<S, Float32>)
            return 0.5f * (left + right);
        else
            return static_cast<float>(static_cast<int64_t>(left) + right) * (S::scale * 0.5f);
    } else {
        // Each side is converted before adding, and the sum needs 64 bits: two floats of 1.0 bound
        // for 24 bits give 2147483392 each. Division cuts toward zero, so -3 becomes -1, where a
        // right shift would give -2.
        return static_cast<int32_t>(
            (static_cast<int64_t>(convert<S, D>(left)) + static_cast<int64_t>(convert<S, D>(right))) / 2);
    }
}

// Mono and Interleaved use one buffer, Separate one buffer per channel.
enum class Layout { Mono, Interleaved, Separate };

constexpr int channelsOf(Layout l) {
    return l == Layout::Mono ? 1 : 2;
}

// Where sample (channel, frame) of a layout lies.
template <Layout L> size_t place(int channel, int frame) {
    // Counts samples, not bytes: channel 1 of frame 10 is sample 21 when interleaved and sample 10
    // otherwise.
    if constexpr (L == Layout::Interleaved)
        return static_cast<size_t>(frame) * 2 + static_cast<size_t>(channel);
    else
        return static_cast<size_t>(frame);
}

template <Layout L> int bufferOf(int channel) {
    return L == Layout::Separate ? channel : 0;
}

// The sample position is scaled to bytes here, so packed 24-bit data works too: sample 21 starts
// at byte 63.
template <class S, Layout L> typename S::Value read(const void* const* buffers, int channel, int frame) {
    const auto* base = static_cast<const uint8_t*>(buffers[bufferOf<L>(channel)]);
    return S::load(base + place<L>(channel, frame) * S::bytes);
}

template <class D, Layout L> void write(void* const* buffers, int channel, int frame, typename D::Value v) {
    auto* base = static_cast<uint8_t*>(buffers[bufferOf<L>(channel)]);
    D::store(base + place<L>(channel, frame) * D::bytes, v);
}

template <class S, class D, Layout SL, Layout DL>
void convertFrames(const void* const* source, int sourceOffset, void* const* target, int targetOffset,
                   int frames) {
    // Offsets count frames on both sides, whatever the layout, and a frame count of zero or less
    // writes nothing.
    for (int i = 0; i < frames; ++i) {
        const int sf = sourceOffset + i;
        const int tf = targetOffset + i;
        // Equal channel counts go channel by channel, which also covers interleaving and
        // separating stereo.
        if constexpr (channelsOf(SL) == channelsOf(DL)) {
            for (int ch = 0; ch < channelsOf(SL); ++ch)
                write<D, DL>(target, ch, tf, convert<S, D>(read<S, SL>(source, ch, sf)));
        } else if constexpr (channelsOf(SL) == 1) {
            // Converted once and stored twice, so both target channels are identical.
            const typename D::Value v = convert<S, D>(read<S, SL>(source, 0, sf));
            write<D, DL>(target, 0, tf, v);
            write<D, DL>(target, 1, tf, v);
        } else {
            write<D, DL>(target, 0, tf, mix<S, D>(read<S, SL>(source, 0, sf), read<S, SL>(source, 1, sf)));
        }
    }
}

// Serves as a callable kernel that leaves the target untouched and as the marker converts()
// compares against, so unsupported combinations must return this very function.
void convertNothing(const void* const*, int, void* const*, int, int) {}

// Turns the runtime target layout into a template argument; forLayouts does the same for the
// source, which together gives nine kernels per format pair.
template <class S, class D, Layout SL> SampleConverter::Kernel forTarget(Layout target) {
    switch (target) {
    case Layout::Mono:
        return &convertFrames<S, D, SL, Layout::Mono>;
    case Layout::Interleaved:
        return &convertFrames<S, D, SL, Layout::Interleaved>;
    case Layout::Separate:
        return &convertFrames<S, D, SL, Layout::Separate>;
    }
    return &convertNothing;
}

template <class S, class D> SampleConverter::Kernel forLayouts(Layout source, Layout target) {
    switch (source) {
    case Layout::Mono:
        return forTarget<S, D, Layout::Mono>(target);
    case Layout::Interleaved:
        return forTarget<S, D, Layout::Interleaved>(target);
    case Layout::Separate:
        return forTarget<S, D, Layout::Separate>(target);
    }
    return &convertNothing;
}

enum class Format { None, I8, I16, I24, I32, F32 };

// The float flag matters at 32 bits alone; at 8, 16 and 24 bits the width decides. Other widths
// give None, which ends in convertNothing.
Format formatOf(bool isFloat, int bits) {
    switch (bits) {
    case 8:
        return Format::I8;
    case 16:
        return Format::I16;
    case 24:
        return Format::I24;
    case 32:
        return isFloat ? Format::F32 : Format::I32;
    default:
        return Format::None;
    }
}

// The interleaved flag is ignored for one channel; other counts take a two-channel layout.
Layout layoutOf(int channels, bool interleaved) {
    if (channels == 1) return Layout::Mono;
    return interleaved ? Layout::Interleaved : Layout::Separate;
}

// A pair of formats may be supported for some layouts and not others; what matches no condition
// leaves the switch and gets convertNothing.
SampleConverter::Kernel choose(Format s, Layout sl, Format d, Layout dl) {
    using L = Layout;
    switch (s) {
    case Format::I8:
        if (d == Format::F32) return forLayouts<Int8, Float32>(sl, dl);
        if (d == Format::I16) return forLayouts<Int8, Int16>(sl, dl);
        break;
    case Format::I16:
        if (d == Format::F32) return forLayouts<Int16, Float32>(sl, dl);
        // Integer 32-bit targets get integers, the samples in the upper half.
        if (d == Format::I32) return forLayouts<Int16, Int32>(sl, dl);
        if (d == Format::I16) return forLayouts<Int16, Int16>(sl, dl);
        break;
    case Format::I24:
        // Interleaved float targets are excluded, while an interleaved source can still go to mono
        // or separate buffers.
        if (d == Format::F32 && dl != L::Interleaved) return forLayouts<Int24, Float32>(sl, dl);
        if (d == Format::I16) return forLayouts<Int24, Int16>(sl, dl);
        if (d == Format::I24 && sl == dl) return forLayouts<Int24, Int24>(sl, dl);
        break;
    case Format::I32:
        if (d == Format::F32 && sl == L::Mono && dl == L::Mono) return forLayouts<Int32, Float32>(sl, dl);
        break;
    case Format::F32:
        if (d == Format::I16) return forLayouts<Float32, Int16>(sl, dl);
        // Stereo to stereo is left out: the accepted layouts are mono to mono, mono to separate
        // and separate to mono.
        if (d == Format::I24 && ((sl == L::Mono && dl == L::Mono) || (sl == L::Mono && dl == L::Separate) ||
                                 (sl == L::Separate && dl == L::Mono)))
            return forLayouts<Float32, Int24>(sl, dl);
        if (d == Format::I32 && sl == L::Mono && dl == L::Mono) return forLayouts<Float32, Int32>(sl, dl);
        if (d == Format::F32) return forLayouts<Float32, Float32>(sl, dl);
        break;
    default:
        break;
    }
    return &convertNothing;
}

} // namespace

// The kernel is chosen once here, so converting later needs no further look at formats or layouts.
SampleConverter::SampleConverter(int sourceChannels, bool sourceInterleaved, bool sourceFloat, int sourceBits,
                                 int targetChannels, bool targetInterleaved, bool targetFloat, int targetBits)
    : kernel_(choose(formatOf(sourceFloat, sourceBits), layoutOf(sourceChannels, sourceInterleaved),
                     formatOf(targetFloat, targetBits), layoutOf(targetChannels, targetInterleaved))) {}

bool SampleConverter::converts() const {
    return kernel_ != &convertNothing;
}
